// finbite_artprep OUT_ASSETS_DIR RESOURCES_DIR... [--jobs N] [--stamp FILE]
// Makes every SVG picture of the RESOURCES_DIRs (the first one's where two hold the same path) ready to
// draw: PNG rasters at each level under OUT_ASSETS_DIR/Prepared/, with their index. The stamp file, when
// given, is touched at the end and tells the build the rasters are up to date.

#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "tools/artprep/ArtPrep.h"

int main(int argc, char** argv) {
    engine::artprep::Options options;
    std::string stamp;
    options.jobs = static_cast<int>(std::max(1u, std::min(4u, std::thread::hardware_concurrency())));
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--jobs" && i + 1 < argc) {
            options.jobs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--stamp" && i + 1 < argc) {
            stamp = argv[++i];
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() < 2) {
        std::cerr << "usage: finbite_artprep OUT_ASSETS_DIR RESOURCES_DIR... [--jobs N] [--stamp FILE]\n";
        return 2;
    }
    options.out = positional[0];
    for (std::size_t i = 1; i < positional.size(); ++i) options.resources.emplace_back(positional[i]);
    auto report = engine::artprep::Run(options);
    if (!report) {
        std::cerr << "finbite_artprep: " << report.message() << "\n";
        return 1;
    }
    if (!stamp.empty()) {
        std::ofstream s(stamp, std::ios::trunc);
        s << report->pictures << " pictures\n";
        if (!s) {
            std::cerr << "finbite_artprep: cannot write " << stamp << "\n";
            return 1;
        }
    }
    std::cout << "finbite_artprep: " << report->pictures << " pictures, " << report->rasterised << " rasters made, "
              << report->kept << " kept, " << report->removed << " removed\n";
    return 0;
}
