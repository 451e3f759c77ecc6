// The text atshost prints is UTF-8. A Windows console shows the bytes it is
// given in its own code page (932, 1252, 437...), which garbles Japanese,
// umlauts and paths; it shows UTF-16 given through the wide console API as
// it is, whatever its code page. A file or a pipe gets the UTF-8 bytes.
#pragma once

namespace os {

// From now on std::cout and std::cerr, each when it is a Windows console,
// write to it through the wide console API; any other stream, and every
// stream on other systems, is left as it is. Called once, before any output.
void useWideConsole();

}  // namespace os
