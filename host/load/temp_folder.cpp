/*
 * Makes a folder under a random number and, unless it is kept, removes it with its contents on
 * destruction.
 */
#include "host/load/temp_folder.h"

#include <random>
#include <stdexcept>
#include <system_error>

#include "os/utf8_path.h"
#include "po/messages.h"

namespace host {
namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix, const fs::path& base) {
    std::error_code ec;
    const fs::path under = base.empty() ? fs::temp_directory_path(ec) : base;
    if (ec) throw std::runtime_error(messages::trf("no temporary folder: %s", ec.message()));
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            under / os::pathFromUtf8(prefix + "-" + std::to_string(entropy() % 100000000u));
        // True only when this call made the folder. A name already taken gives false, so another
        // number is tried and nobody else's folder is adopted.
        if (fs::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error(messages::trf("cannot create a folder under %s", os::utf8Of(under)));
}

TempFolder::~TempFolder() {
    if (keep_) return;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Done before the iterator steps on, because that step opens this folder and needs the
        // permission.
        if (it->is_directory(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    // The walk yields only what is inside, so the top folder gets its permissions here.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

}  // namespace host
