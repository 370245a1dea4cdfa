// make_models: writes the game's models, their clips and the outfits into assets/models/.
//
//     make_models               write them into the source tree's assets/models/
//     make_models --out DIR     write them into DIR instead (the tests compare that with the tree)
//
// The same program gives the same bytes on every run: nothing depends on the time, the machine or
// a random number.

#include "tools/models/Model.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool write(const std::filesystem::path& path, const void* bytes, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_models: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

bool write(const std::filesystem::path& dir, const models::Model& model)
{
    const std::vector<unsigned char> bytes = models::writeGlb(model);
    return write(dir / (model.name + ".glb"), bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path out = std::filesystem::path(DT_SOURCE_DIR) / "assets" / "models";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--out") {
            std::fprintf(stderr, "make_models: --out needs a folder\nusage: make_models [--out DIR]\n");
            return 2;
        } else {
            std::fprintf(stderr, "make_models: unknown argument '%s'\nusage: make_models [--out DIR]\n", arg.c_str());
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "make_models: cannot make the folder %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }

    bool ok = write(out, models::humanoid());
    for (const models::Model& m : models::vehicles()) {
        ok = write(out, m) && ok;
    }
    for (const models::Model& m : models::props()) {
        ok = write(out, m) && ok;
    }
    const std::string outfits = models::outfitsJson();
    ok = write(out / "outfits.json", outfits.data(), outfits.size()) && ok;
    return ok ? 0 : 1;
}
