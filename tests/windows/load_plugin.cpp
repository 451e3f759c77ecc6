// Loads the plugin named on the command line as a host does and exits: the
// library's entry runs the settings step. For tests/windows/settings_faults.sh.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    return LoadLibraryA(argv[1]) != nullptr ? 0 : 1;
}
