// Child process of the settings store's crash test: saves "A" and then "B" with ever larger values
// until it is killed.
#include "engine/SettingsStore.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: prefs_writer FILE\n");
        return 2;
    }
    dt::SettingsStore store(argv[1]);
    if (auto warning = store.load()) {
        std::fprintf(stderr, "%s\n", warning->c_str());
        return 1;
    }
    for (int i = 1;; ++i) {
        store.setInt("A", i);
        store.setInt("B", i);
        if (store.lastError()) {
            std::fprintf(stderr, "%s\n", store.lastError()->c_str());
            return 1;
        }
    }
}
