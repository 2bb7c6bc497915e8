// Keeps the one-way layering of the source folders: every `#include "folder/..."` of a
// folder must name a folder that is not above it and that its README allows. The
// sub-folders of platform/ are layers of their own, ranked among themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bottom to top; folders of one rank may not include each other.
// clang-format off
const std::map<std::string, int> kRank = {
    {"platform", 0}, {"core", 1},   {"streams", 2}, {"devlib", 3}, {"buffer", 4},
    {"hardware", 4}, {"tools", 4},  {"engine", 5},  {"ui", 6},     {"bench", 7},
    {"app", 7},      {"fuzz", 8},
};
// clang-format on

// The sub-folders of platform/, bottom to top, each a library of its own; folders of one
// rank may not include each other.
const std::map<std::string, int> kPlatformRank = {
    {"platform", 0},       {"platform/bridge", 1}, {"platform/sim/chips", 1},
    {"platform/sound", 1}, {"platform/sim", 2},    {"platform/attach", 3},
};

std::string TopOf(const std::string& path) { return path.substr(0, path.find('/')); }

// The layer a path lies in: the deepest sub-folder of platform/ that holds it, else its
// top folder; empty when it is in none.
std::string LayerOf(const std::string& path)
{
    std::string layer;
    for (const auto& [folder, rank] : kPlatformRank) {
        (void)rank;
        const bool inside = path == folder || path.rfind(folder + "/", 0) == 0;
        if (inside && folder.size() > layer.size())
            layer = folder;
    }
    if (!layer.empty())
        return layer;
    return kRank.count(TopOf(path)) ? TopOf(path) : std::string();
}

fs::path SourceDir()
{
    const char* dir = std::getenv("QV_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::path(".");
}

// The layers named in the README's "May include:" paragraph (up to the next blank line),
// or nothing when it has none: `core/` names core, `platform/clock.h` platform,
// `platform/bridge/bridge.h` platform/bridge.
std::set<std::string> AllowedBy(const std::string& readme, bool& found)
{
    std::set<std::string> allowed;
    const size_t at = readme.find("May include:");
    found = at != std::string::npos;
    if (!found)
        return allowed;
    const size_t end = readme.find("\n\n", at);
    std::string word;
    for (char c : readme.substr(at, end == std::string::npos ? std::string::npos : end - at) + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '/' || c == '.') {
            word += c;
            continue;
        }
        while (!word.empty() && (word.back() == '/' || word.back() == '.'))
            word.pop_back();
        const std::string layer = LayerOf(word);
        if (!layer.empty())
            allowed.insert(layer);
        word.clear();
    }
    return allowed;
}

// The path of a line `#include "folder/..."` (blanks allowed around '#').
bool IncludedPath(const std::string& line, std::string& path)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#')
        return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0)
        return false;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"')
        return false;
    const size_t slash = line.find('/', i + 1), close = line.find('"', i + 1);
    if (slash == std::string::npos || close == std::string::npos || slash > close)
        return false;
    const std::string folder = line.substr(i + 1, slash - i - 1);
    for (char c : folder)
        if (!((c >= 'a' && c <= 'z') || c == '_'))
            return false;
    path = line.substr(i + 1, close - i - 1);
    return !folder.empty();
}

int RankOf(const std::string& layer) { return kPlatformRank.count(layer) ? kPlatformRank.at(layer) : kRank.at(layer); }

struct Violation {
    std::string where; // file:line
    std::string text;
};

// Checks one layer's sources; `readme` is its README text. Between top folders their ranks
// and the top folders the README names count; inside platform/, its sub-folders'.
std::vector<Violation> CheckFolder(const std::string& folder, const std::string& readme,
                                   const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<Violation> out;
    bool found = false;
    std::set<std::string> allowed = AllowedBy(readme, found);
    if (!found) {
        out.push_back({folder + "/README.md", "no \"May include:\" line"});
        return out;
    }
    for (const auto& [name, text] : files) {
        std::istringstream in(text);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::string path;
            if (!IncludedPath(line, path))
                continue;
            std::string target = LayerOf(path);
            if (target.empty() || target == folder)
                continue;
            const bool across = TopOf(target) != TopOf(folder);
            std::set<std::string> allowedHere = allowed;
            if (across) {
                target = TopOf(target);
                allowedHere.clear();
                for (const std::string& layer : allowed)
                    allowedHere.insert(TopOf(layer));
            }
            std::string where = name + ":" + std::to_string(number);
            if (RankOf(target) >= RankOf(across ? TopOf(folder) : folder))
                out.push_back({where, folder + " includes " + target + ", which is not below it"});
            else if (!allowedHere.count(target))
                out.push_back({where, folder + " includes " + target + ", which its README does not allow"});
        }
    }
    return out;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(Layering, TheTreeKeepsItsLayers)
{
    fs::path root = SourceDir();
    ASSERT_TRUE(fs::exists(root / "CMakeLists.txt")) << root;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> filesOf; // by layer
    for (const auto& [folder, rank] : kRank) {
        (void)rank;
        fs::path dir = root / folder;
        if (!fs::is_directory(dir))
            continue;
        filesOf[folder];
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            const std::string name = fs::relative(entry.path(), root).generic_string();
            filesOf[LayerOf(name)].emplace_back(name, ReadAll(entry.path()));
        }
    }
    for (const auto& [layer, rank] : kPlatformRank) {
        (void)rank;
        EXPECT_TRUE(fs::is_directory(root / layer)) << layer << " is ranked but not there";
    }
    for (const auto& [layer, files] : filesOf)
        for (const auto& v : CheckFolder(layer, ReadAll(root / layer / "README.md"), files))
            ADD_FAILURE() << v.where << ": " << v.text;
}

TEST(Layering, CatchesIncludesUpwardsAndUnlisted)
{
    const std::string readme = "# devlib\n\nMay include: `streams/`, `core/`, `platform/`.\n";
    struct Case {
        const char* source;
        size_t violations;
    } cases[] = {
        {"#include \"core/messages.h\"\n#include \"devlib/kernel.h\"\n", 0},
        {"#include \"engine/groups/device_group.h\"\n", 1},    // above
        {"#include \"buffer/buffer.h\"\n", 1},                 // above
        {"  #  include \"app/qvapp.h\"\n", 1},                 // spaced directive
        {"#include <app/qvapp.h>\n#include \"QString\"\n", 0}, // not a project include
    };
    for (const auto& c : cases) {
        auto found = CheckFolder("devlib", readme, {{"devlib/x.cpp", c.source}});
        EXPECT_EQ(found.size(), c.violations) << c.source;
    }
    auto narrow =
        CheckFolder("devlib", "May include: `core/`.\n", {{"devlib/y.cpp", "\n#include \"streams/pstream.h\"\n"}});
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow[0].where, "devlib/y.cpp:2");
    EXPECT_EQ(CheckFolder("devlib", "# no rule\n", {}).size(), 1u);
}

TEST(Layering, KeepsThePlatformSubFoldersOneWay)
{
    const char* const simReadme = "May include: the C++ standard library, `platform/clock.h`,\n"
                                  "`platform/bridge/bridge.h` and `platform/sim/chips`.\n\nMore: `platform/sound`.\n";
    struct Case {
        const char* layer;
        const char* readme;
        const char* source;
        size_t violations;
    } cases[] = {
        {"platform/sim", simReadme, "#include \"platform/clock.h\"\n#include \"platform/bridge/mpsse.h\"\n", 0},
        {"platform/sim", simReadme, "#include \"platform/sim/chips/bus_chip.h\"\n#include \"platform/sim/x.h\"\n", 0},
        {"platform/sim", simReadme, "#include \"platform/sound/wave_player.h\"\n", 1}, // below, not allowed
        {"platform/sim", simReadme, "#include \"platform/attach/attach.h\"\n", 1},     // above
        {"platform/bridge", "May include: `platform/sim`.\n", "#include \"platform/sim/sim_bridge.h\"\n", 1},
        {"platform/sim/chips", "May include: `platform/sim`.\n", "#include \"platform/sim/sim_socket.h\"\n", 1},
        {"platform/bridge", "May include: `platform/`.\n", "#include \"core/messages.h\"\n", 1}, // above platform
        {"hardware", "May include: `platform/`.\n", "#include \"platform/attach/attach.h\"\n", 0},
    };
    for (const auto& c : cases) {
        auto found = CheckFolder(c.layer, c.readme, {{std::string(c.layer) + "/x.cpp", c.source}});
        EXPECT_EQ(found.size(), c.violations) << c.layer << ": " << c.source;
    }
}
