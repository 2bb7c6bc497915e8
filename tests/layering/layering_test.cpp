// Keeps the one-way layering of the source folders: every `#include "folder/..."` of a
// folder must name a folder that is not above it and that its README allows.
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
const std::map<std::string, int> kRank = {
    {"platform", 0}, {"core", 1},   {"streams", 2}, {"devlib", 3}, {"buffer", 4},
    {"hardware", 4}, {"tools", 4},  {"engine", 5},  {"ui", 6},     {"bench", 7},
    {"app", 7},      {"fuzz", 8},
};

// Falls back to the working directory when the variable is unset, so the tree test first looks for
// CMakeLists.txt there; a wrong directory would otherwise have no ranked folders and pass without
// checking anything.
fs::path SourceDir() {
    const char* dir = std::getenv("QV_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::path(".");
}

// The folders named on the README's "May include:" line, or nothing when it has none.
std::set<std::string> AllowedBy(const std::string& readme, bool& found) {
    std::set<std::string> allowed;
    found = false;
    std::istringstream in(readme);
    // The first line with the marker decides and ends the search; later ones are not read.
    for (std::string line; std::getline(in, line);) {
        auto at = line.find("May include:");
        if (at == std::string::npos) continue;
        found = true;
        std::string word;
        // Words are runs of lowercase letters, so the backticks, slashes and commas of
        // "`streams/`, `core/`" all end a word. The added blank ends a word that stands last on
        // the line, which would otherwise never be looked up.
        for (char c : line.substr(at) + " ") {
            if (c >= 'a' && c <= 'z') {
                word += c;
                continue;
            }
            // The marker itself yields "ay" and "include", which are no folders and drop out here,
            // as does the empty word between two separators.
            if (kRank.count(word)) allowed.insert(word);
            word.clear();
        }
        break;
    }
    return allowed;
}

// The folder of a line `#include "folder/..."` (blanks allowed around '#').
bool IncludedFolder(const std::string& line, std::string& folder) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    i = line.find_first_not_of(" \t", i + 7);
    // An include in angle brackets stops here, so <app/qvapp.h> is not taken for the project's own
    // folder.
    if (i == std::string::npos || line[i] != '"') return false;
    // Only the first part of the path counts: "engine/groups/device_group.h" gives engine. A name
    // without a slash, such as "QString", has no folder.
    const size_t slash = line.find('/', i + 1);
    if (slash == std::string::npos) return false;
    folder = line.substr(i + 1, slash - i - 1);
    // Also drops a slash found past the closing quote: for "a.h" // note the cut text holds a dot
    // and a quote, and for "../a.h" it is two dots.
    for (char c : folder)
        if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
    return !folder.empty();
}

// One broken rule, ready to print; a missing README line is reported with the README's path and no
// line number.
struct Violation {
    std::string where;  // file:line
    std::string text;
};

// Checks one folder's sources; `readme` is its README text.
std::vector<Violation> CheckFolder(const std::string& folder, const std::string& readme,
                                   const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<Violation> out;
    bool found = false;
    std::set<std::string> allowed = AllowedBy(readme, found);
    // Without the line every include would count as not allowed, so the folder gets this one
    // violation and its sources are not looked at.
    if (!found) {
        out.push_back({folder + "/README.md", "no \"May include:\" line"});
        return out;
    }
    for (const auto& [name, text] : files) {
        std::istringstream in(text);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            // Counted before any line is skipped, so the number is the line's place in the file,
            // from 1.
            ++number;
            std::string target;
            if (!IncludedFolder(line, target)) continue;
            // Includes within the folder are free, and folders without a rank, such as tests, are
            // not judged. This also keeps the lookup of the target's rank below from throwing; the
            // checked folder itself must be in kRank.
            if (target == folder || !kRank.count(target)) continue;
            std::string where = name + ":" + std::to_string(number);
            // Rank is tested first, so a README cannot permit an include upwards or sideways:
            // buffer and tools both have rank 4 and refuse each other. An include breaks at most
            // one of the two rules.
            if (kRank.at(target) >= kRank.at(folder))
                out.push_back({where, folder + " includes " + target + ", which is not below it"});
            else if (!allowed.count(target))
                out.push_back({where, folder + " includes " + target + ", which its README does not allow"});
        }
    }
    return out;
}

// A file that cannot be opened reads as empty text, so a folder without a README ends up as one
// without its "May include:" line.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(Layering, TheTreeKeepsItsLayers) {
    fs::path root = SourceDir();
    ASSERT_TRUE(fs::exists(root / "CMakeLists.txt")) << root;
    for (const auto& [folder, rank] : kRank) {
        (void)rank;
        fs::path dir = root / folder;
        // A ranked folder that is not in the tree is passed over without a failure.
        if (!fs::is_directory(dir)) continue;
        std::vector<std::pair<std::string, std::string>> files;
        // Subfolders are walked too; their files are judged by the rank of the top folder.
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            auto ext = entry.path().extension();
            if (ext == ".cpp" || ext == ".h")
                files.emplace_back(fs::relative(entry.path(), root).string(), ReadAll(entry.path()));
        }
        // ADD_FAILURE does not stop the test, so one run lists the violations of all folders.
        for (const auto& v : CheckFolder(folder, ReadAll(dir / "README.md"), files))
            ADD_FAILURE() << v.where << ": " << v.text;
    }
}

TEST(Layering, CatchesIncludesUpwardsAndUnlisted) {
    const std::string readme = "# devlib\n\nMay include: `streams/`, `core/`, `platform/`.\n";
    struct Case {
        const char* source;
        size_t violations;
    } cases[] = {
        {"#include \"core/messages.h\"\n#include \"devlib/kernel.h\"\n", 0},
        {"#include \"engine/groups/device_group.h\"\n", 1},   // above
        {"#include \"buffer/buffer.h\"\n", 1},                // above
        {"  #  include \"app/qvapp.h\"\n", 1},                // spaced directive
        {"#include <app/qvapp.h>\n#include \"QString\"\n", 0}, // not a project include
    };
    for (const auto& c : cases) {
        auto found = CheckFolder("devlib", readme, {{"devlib/x.cpp", c.source}});
        EXPECT_EQ(found.size(), c.violations) << c.source;
    }
    auto narrow = CheckFolder("devlib", "May include: `core/`.\n",
                              {{"devlib/y.cpp", "\n#include \"streams/pstream.h\"\n"}});
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow[0].where, "devlib/y.cpp:2");
    // The missing line is a violation even when the folder has no sources.
    EXPECT_EQ(CheckFolder("devlib", "# no rule\n", {}).size(), 1u);
}
