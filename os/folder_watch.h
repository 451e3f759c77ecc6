// A wait for another thread or process to write in a folder: the system
// wakes it when a file there is made, renamed, written or closed (inotify
// natively, a change notification on Windows), so that a reader waiting for
// a writer's last bytes looks again only when something changed.
#pragma once

#include <filesystem>

namespace os {

class FolderWatch {
public:
    // Changes from here on count; make the watch before the first look.
    explicit FolderWatch(const std::filesystem::path& folder);
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch();
    // Returns once something in the folder changed since the watch was made
    // or the last wait returned (true), or after `ms` (false). A folder that
    // cannot be watched gives no wake-up: the wait lasts `ms`.
    bool wait(int ms);

private:
    void* handle_ = nullptr;
};

}  // namespace os
