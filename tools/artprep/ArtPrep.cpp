/*
 * Turns the SVG pictures of several resource folders into PNG files at a number of sizes, redoing
 * only what changed since the last run. Run reads the index left by the previous run, gathers the
 * sources, and queues a Job for each raster it cannot reuse. Worker threads share that queue and
 * call Rasterise. Once all have finished without error, Run deletes files that no picture needs
 * any more and writes the new index last.
 */
#include "tools/artprep/ArtPrep.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "engine/render/PreparedArt.h"
#include "engine/render/Sprite.h"

namespace engine::artprep {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One raster to make.
struct Job {
    std::string path;  // under Resources/
    // Borrowed from the bytes map in Run, which has to outlive the worker threads.
    const std::string* svg = nullptr;
    // The picture's own size; Rasterise works out the side lengths for the level from it.
    int width = 0, height = 0, level = 0;
    fs::path file;
};

std::string Rasterise(const Job& job) {
    // SDL reads straight from this memory without copying it, so the text must stay alive until
    // the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(job.svg->data(), static_cast<int>(job.svg->size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, PreparedArt::SideAt(job.width, job.level), PreparedArt::SideAt(job.height, job.level))
                        : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) return job.path + ": cannot rasterise: " + IMG_GetError();
    std::error_code ec;
    // The error code is not looked at here: a folder that could not be made shows up as a failed
    // save below.
    fs::create_directories(job.file.parent_path(), ec);
    // Written beside and moved into place, so an interrupted build never leaves half a picture.
    const fs::path part = job.file.string() + ".part";
    const int rc = IMG_SavePNG(s, part.string().c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return job.path + ": cannot write " + part.string() + ": " + IMG_GetError();
    fs::rename(part, job.file, ec);
    if (ec) return job.path + ": cannot write " + job.file.string() + ": " + ec.message();
    return {};
}

}  // namespace

Result<Report> Run(const Options& options) {
    const fs::path prepared = options.out / "Prepared";
    const fs::path indexFile = prepared / "index.txt";
    // Stays empty when the index is missing or does not parse, and then every raster is made
    // afresh.
    std::map<std::string, PreparedArt::Picture> old;
    if (const auto text = Read(indexFile))
        if (auto parsed = PreparedArt::Parse(*text)) old = std::move(*parsed);

    // Every picture, the first folder's of each path.
    std::map<std::string, fs::path> sources;
    for (const fs::path& root : options.resources) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        // The loop also ends on a read error, which is checked after it. Going on with a half-read
        // folder would make the unseen pictures look deleted, and their rasters would be removed
        // further down.
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file() || it->path().extension() != ".svg") continue;
            // The key is the path inside its folder, with forward slashes. An entry that is
            // already there is kept, so the order of options.resources decides which folder wins.
            sources.try_emplace(it->path().lexically_relative(root).generic_string(), it->path());
        }
        if (ec) return Fail("cannot read " + root.string() + ": " + ec.message());
    }

    Report report;
    std::map<std::string, PreparedArt::Picture> index;
    // Owns the SVG texts that the jobs point to. A std::map does not move its elements when more
    // are added, so those pointers stay valid while the list grows.
    std::map<std::string, std::string> bytes;
    std::vector<Job> jobs;
    std::set<fs::path> wanted;
    for (const auto& [path, file] : sources) {
        auto svg = Read(file);
        if (!svg) return Fail("cannot read " + file.string());
        const Result<glm::ivec2> size = Sprite::ReadImageSize(file);
        if (!size) return Fail(file.string() + ": " + size.message());
        PreparedArt::Picture p;
        p.width = size->x;
        p.height = size->y;
        p.hash = PreparedArt::Hash(*svg);
        p.levels = PreparedArt::LevelsFor(p.width, p.height);
        // The text is moved away here, so the hash has to be taken before this line and later code
        // must use kept.
        const std::string& kept = bytes.emplace(path, std::move(*svg)).first->second;
        const auto before = old.find(path);
        const bool same = before != old.end() && before->second.hash == p.hash && before->second.width == p.width &&
                          before->second.height == p.height;
        for (const int level : p.levels) {
            const fs::path out = options.out / PreparedArt::FileFor(path, level);
            // Recorded for reused and new rasters alike, since the sweep below deletes whatever is
            // not in this set.
            wanted.insert(out);
            std::error_code ec;
            // Reuse needs an unchanged hash and size, the level listed in the old index, and the
            // file still on disk. If one is lacking, the raster is made again.
            const bool had = same && std::find(before->second.levels.begin(), before->second.levels.end(), level) !=
                                         before->second.levels.end();
            if (had && fs::is_regular_file(out, ec)) {
                ++report.kept;
                continue;
            }
            jobs.push_back({path, &kept, p.width, p.height, level, out});
        }
        index.emplace(path, std::move(p));
    }
    report.pictures = index.size();

    // Each fetch and increment hands out an index once, so no two threads take the same job. A
    // failure does not stop the others; only the first message recorded is kept.
    std::atomic<std::size_t> next{0};
    std::mutex errorMutex;
    std::string firstError;
    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            if (std::string e = Rasterise(jobs[i]); !e.empty()) {
                std::lock_guard lock(errorMutex);
                if (firstError.empty()) firstError = e;
            }
        }
    };
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread works too: four jobs start three threads, and one
    // or fewer start none.
    for (int t = 1; t < std::max(1, options.jobs); ++t) threads.emplace_back(work);
    work();
    // After the joins firstError can be read without the lock, and no .part file is still being
    // written when the sweep starts.
    for (auto& t : threads) t.join();
    // Returning here leaves the old rasters and the old index in place, so a picture that still
    // differs from that index is queued again next time.
    if (!firstError.empty()) return Fail(firstError);
    report.rasterised = jobs.size();

    // Rasters of pictures that went, and pieces of interrupted runs.
    std::error_code ec;
    if (fs::is_directory(prepared, ec)) {
        // Collected first and deleted afterwards, so that the folder does not change under the
        // iterator.
        std::vector<fs::path> stale;
        for (auto it = fs::recursive_directory_iterator(prepared, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path() != indexFile && !wanted.contains(it->path())) stale.push_back(it->path());
        for (const fs::path& f : stale)
            if (fs::remove(f, ec)) ++report.removed;
    }

    const std::string text = PreparedArt::Write(index);
    // An unchanged index is not rewritten and keeps its file time. A missing one reads as no
    // value, which differs from any text, so it gets written.
    if (Read(indexFile) != text) {
        fs::create_directories(prepared, ec);
        const fs::path part = indexFile.string() + ".part";
        {
            // The enclosing block closes the stream before the file is renamed.
            std::ofstream o(part, std::ios::binary | std::ios::trunc);
            o << text;
            if (!o) return Fail("cannot write " + part.string());
        }
        fs::rename(part, indexFile, ec);
        if (ec) return Fail("cannot write " + indexFile.string() + ": " + ec.message());
    }
    return report;
}

}  // namespace engine::artprep
