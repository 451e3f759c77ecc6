/*
 * Copies the plugin into a temporary folder, can make that folder the current directory, and puts
 * the old directory back when the object goes.
 */
#include "host/load/sandbox.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "os/utf8_path.h"
#include "po/messages.h"

namespace host {
namespace fs = std::filesystem;

Sandbox::Sandbox(const fs::path& plugin, const fs::path& under) : folder_("atshost", under) {
    std::error_code ec;
    plugin_ = folder_.path() / plugin.filename();
    fs::copy_file(plugin, plugin_, ec);
    if (ec)
        throw std::runtime_error(
            messages::trf("cannot copy %s: %s", os::utf8Of(plugin), ec.message()));
}

Sandbox::~Sandbox() {
    std::error_code ec;
    // Runs before folder_ is destroyed; Windows does not remove a folder that is the current
    // directory.
    if (entered_) fs::current_path(previous_, ec);
}

fs::path Sandbox::pluginSettings() const {
    fs::path p = plugin_;
    p.replace_extension(".ini");
    return p;
}

void Sandbox::writeFile(const fs::path& name, const std::string& text) const {
    std::ofstream out(folder_.path() / name, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error(
            messages::trf("cannot write %s", (folder_.path() / name).string()));
}

void Sandbox::enter() {
    // A second call would save the sandbox itself as the previous directory.
    if (entered_) return;
    previous_ = fs::current_path();
    fs::current_path(folder_.path());
    entered_ = true;
}

}  // namespace host
