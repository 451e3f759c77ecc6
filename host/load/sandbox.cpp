#include "host/load/sandbox.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace host {
namespace fs = std::filesystem;

Sandbox::Sandbox(const fs::path& plugin, const fs::path& under) {
    std::random_device entropy;
    std::error_code ec;
    const fs::path base = under.empty() ? fs::temp_directory_path(ec) : under;
    if (ec) throw std::runtime_error("no temporary folder: " + ec.message());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("atshost-" + std::to_string(entropy() % 100000000u));
        if (fs::create_directory(candidate, ec)) {
            dir_ = candidate;
            break;
        }
    }
    if (dir_.empty()) throw std::runtime_error("cannot create a folder under " + base.string());
    plugin_ = dir_ / plugin.filename();
    fs::copy_file(plugin, plugin_, ec);
    if (ec) {
        fs::remove_all(dir_, ec);
        throw std::runtime_error("cannot copy " + plugin.string() + ": " + ec.message());
    }
}

Sandbox::~Sandbox() {
    std::error_code ec;
    if (entered_) fs::current_path(previous_, ec);
    if (!keep_) fs::remove_all(dir_, ec);
}

fs::path Sandbox::pluginSettings() const {
    fs::path p = plugin_;
    p.replace_extension(".ini");
    return p;
}

void Sandbox::writeFile(const fs::path& name, const std::string& text) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + (dir_ / name).string());
}

void Sandbox::enter() {
    if (entered_) return;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    entered_ = true;
}

}  // namespace host
