// Puts the controller back into the state it has when the library has just
// been loaded, so every measurement starts from the same place.
#pragma once

void resetController();
