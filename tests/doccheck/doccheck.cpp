// Holds the docs (README.md and docs/*.md) to the tree they describe. Every
// text a doc writes in backticks, outside fenced blocks, is read by the first
// rule that fits it:
// - "layer/Suite.*", a CTest entry: the suite is a name (below).
// - A path, parts of letters, digits, "_", "-" and "." joined by "/": a file
//   or folder of the source tree, a folder where it ends in "/". A part with
//   "<...>" or "*" is a placeholder that any entry fits. A path whose first
//   part is "build" or "build-..." is made by a build and is not looked for;
//   an absolute path or one in the home folder ("~/...") is not of the tree.
// - A name: parts joined by "::", perhaps followed by "<...>" and "(...)", or
//   a test "Suite.Name" (both parts capitalised). Each part that holds a
//   capital letter or "_", and every part of a name with "::", must be a
//   whole word of the sources; a trailing "*" makes it the start of one.
//   Plain lower-case words (layers, folders, English) are not looked for.
// - A text with a space is a command or a signature: only its first word is
//   looked for, when it is a path.
// - Anything else (quoted texts, options, bare file names) is not looked for.
// The sources are every file of the tree but the *.md files, .git and the
// build folders.
// The bullets "- `layer`: `header`, ..." under "## Public headers of each
// layer" in docs/ARCHITECTURE.md must list exactly the public headers the
// layers' CMake lists declare (the rules file of trelvik_layer_include_tests).
//   doccheck <source folder> <layer rules file>
#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsBuildFolder(const std::string& name) { return name == "build" || name.rfind("build-", 0) == 0; }

// Every whole word of the sources, sorted, so that a prefix finds its words.
std::set<std::string> SourceWords(const fs::path& root) {
    std::set<std::string> words;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            if (name == ".git" || (it.depth() == 0 && IsBuildFolder(name))) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->path().extension() == ".md") continue;
        const std::string text = ReadFile(it->path());
        for (std::size_t i = 0; i < text.size();) {
            if (!IsWordChar(text[i])) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < text.size() && IsWordChar(text[end])) ++end;
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) words.insert(text.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

bool IsPlaceholder(const std::string& part) {
    return part.find('<') != std::string::npos || part.find('*') != std::string::npos;
}

// Whether the parts from `index` on name an entry below the folder; a
// placeholder part is matched against every entry of its folder.
bool PathExists(const fs::path& folder, const std::vector<std::string>& parts, std::size_t index, bool wantFolder) {
    if (index == parts.size()) return wantFolder ? fs::is_directory(folder) : fs::exists(folder);
    const std::string& part = parts[index];
    if (!IsPlaceholder(part)) return PathExists(folder / part, parts, index + 1, wantFolder);
    if (!fs::is_directory(folder)) return false;
    static const std::regex placeholder("<[^>]*>");
    const std::string pattern = std::regex_replace(part, placeholder, "*");
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (fnmatch(pattern.c_str(), entry.path().filename().c_str(), 0) == 0 &&
            PathExists(entry.path(), parts, index + 1, wantFolder))
            return true;
    }
    return false;
}

struct Span {
    int line;
    std::string text;
};

// The backticked texts of a doc outside its fenced blocks, with the line each
// starts on. A text may run over a line end, not over a blank line.
std::vector<Span> BacktickedTexts(const std::string& doc) {
    std::vector<Span> spans;
    std::istringstream lines(doc);
    std::string line, paragraph;
    int number = 0, paragraphStart = 0;
    bool fenced = false;
    auto flush = [&] {
        int lineOf = paragraphStart;
        std::size_t from = 0;
        for (std::size_t open; (open = paragraph.find('`', from)) != std::string::npos;) {
            const std::size_t close = paragraph.find('`', open + 1);
            if (close == std::string::npos) break;
            lineOf += static_cast<int>(std::count(paragraph.begin() + from, paragraph.begin() + open, '\n'));
            std::string text = paragraph.substr(open + 1, close - open - 1);
            std::replace(text.begin(), text.end(), '\n', ' ');
            spans.push_back({lineOf, text});
            lineOf += static_cast<int>(std::count(paragraph.begin() + open, paragraph.begin() + close, '\n'));
            from = close + 1;
        }
        paragraph.clear();
    };
    while (std::getline(lines, line)) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            flush();
            fenced = !fenced;
            continue;
        }
        if (fenced) continue;
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            flush();
            continue;
        }
        if (paragraph.empty())
            paragraphStart = number;
        else
            paragraph += '\n';
        paragraph += line;
    }
    flush();
    return spans;
}

class DocCheck {
public:
    explicit DocCheck(const fs::path& root) : root_(root), words_(SourceWords(root)) {}

    void CheckDoc(const std::string& docName) {
        for (const Span& span : BacktickedTexts(ReadFile(root_ / docName))) CheckText(docName, span);
    }

    void CheckPublicHeaders(const std::string& docName, const std::string& rulesFile);

    int Faults() const { return faults_; }
    int Paths() const { return paths_; }
    int Names() const { return names_; }

private:
    void Fault(const std::string& docName, int line, const std::string& what) {
        std::cout << docName << ':' << line << ": " << what << '\n';
        ++faults_;
    }

    void CheckText(const std::string& docName, const Span& span) {
        static const std::regex ctestEntry(R"(^([a-z0-9]+|<\w+>)/([A-Za-z_<>][A-Za-z0-9_<>]*)\.\*$)");
        static const std::regex path(R"(^[A-Za-z0-9_.<>*-]+(/[A-Za-z0-9_.<>*-]+)+/?$|^[A-Za-z0-9_.<>*-]+/$)");
        static const std::regex name(R"(^([A-Za-z_][A-Za-z0-9_]*(::~?[A-Za-z_][A-Za-z0-9_]*)*\*?)(<.*>)?(\(.*\))?$)");
        static const std::regex testName(R"(^([A-Z][A-Za-z0-9_]*)\.([A-Z][A-Za-z0-9_]*)$)");
        const std::string& text = span.text;
        std::smatch match;
        if (std::regex_match(text, match, ctestEntry)) {
            if (!IsPlaceholder(match[2])) CheckName(docName, span, match[2], false);
        } else if (std::regex_match(text, path)) {
            CheckPath(docName, span.line, text);
        } else if (std::regex_match(text, match, name)) {
            const std::string whole = match[1];
            const bool scoped = whole.find("::") != std::string::npos;
            for (std::string part : Split(whole, "::")) {
                if (!part.empty() && part[0] == '~') part.erase(0, 1);
                CheckName(docName, span, part, scoped);
            }
        } else if (std::regex_match(text, match, testName)) {
            CheckName(docName, span, match[1], true);
            CheckName(docName, span, match[2], true);
        } else if (text.find(' ') != std::string::npos) {
            const std::string first = text.substr(0, text.find(' '));
            if (std::regex_match(first, path)) CheckPath(docName, span.line, first);
        }
    }

    void CheckPath(const std::string& docName, int line, const std::string& text) {
        const bool wantFolder = text.back() == '/';
        std::vector<std::string> parts = Split(wantFolder ? text.substr(0, text.size() - 1) : text, "/");
        if (IsBuildFolder(parts.front())) return;
        ++paths_;
        if (!PathExists(root_, parts, 0, wantFolder))
            Fault(docName, line,
                  "`" + text + "`: no such " + (wantFolder ? "folder" : "file or folder") + " in the tree");
    }

    void CheckName(const std::string& docName, const Span& span, const std::string& part, bool always) {
        const bool prefix = !part.empty() && part.back() == '*';
        const std::string word = prefix ? part.substr(0, part.size() - 1) : part;
        const bool codeLike = std::any_of(word.begin(), word.end(), [](char c) {
            return std::isupper(static_cast<unsigned char>(c)) || c == '_';
        });
        if (word.empty() || !(always || codeLike)) return;
        ++names_;
        const auto found = words_.lower_bound(word);
        const bool present = found != words_.end() && (prefix ? found->rfind(word, 0) == 0 : *found == word);
        if (!present)
            Fault(docName, span.line,
                  "`" + span.text + "`: " + (prefix ? "no word of the sources starts with `" : "no word `") + word +
                      (prefix ? "`" : "` in the sources"));
    }

    fs::path root_;
    std::set<std::string> words_;
    int faults_ = 0;
    int paths_ = 0;
    int names_ = 0;
};

// The lists "set(PUBLIC_<layer> ...)" of the rules file, by layer, for every
// layer of "set(LAYERS ...)".
std::map<std::string, std::set<std::string>> PublicHeaders(const std::string& rulesFile) {
    std::map<std::string, std::set<std::string>> headers;
    std::istringstream lines(ReadFile(rulesFile));
    std::string line;
    static const std::regex setLine(R"(^\s*set\((\w+)\s*(.*)\)\s*$)");
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_match(line, match, setLine)) continue;
        const std::string variable = match[1];
        std::string valueList = match[2];
        std::replace(valueList.begin(), valueList.end(), ';', ' ');
        std::istringstream values(valueList);
        std::vector<std::string> list;
        for (std::string value; values >> value;)
            if (value != "\"\"") list.push_back(value);
        if (variable == "LAYERS") {
            for (const std::string& layer : list) headers[layer];
        } else if (variable.rfind("PUBLIC_", 0) == 0) {
            headers[variable.substr(7)].insert(list.begin(), list.end());
        }
    }
    return headers;
}

void DocCheck::CheckPublicHeaders(const std::string& docName, const std::string& rulesFile) {
    const std::string heading = "## Public headers of each layer";
    std::istringstream lines(ReadFile(root_ / docName));
    std::string line;
    int number = 0, headingLine = 0;
    std::map<std::string, std::pair<int, std::string>> bullets;
    std::string current;
    static const std::regex bullet(R"(^- `([A-Za-z0-9_]+)`:(.*)$)");
    while (std::getline(lines, line)) {
        ++number;
        if (headingLine == 0) {
            if (line == heading) headingLine = number;
            continue;
        }
        if (line.rfind("## ", 0) == 0) break;
        std::smatch match;
        if (std::regex_match(line, match, bullet)) {
            current = match[1];
            bullets[current] = {number, match[2]};
        } else if (line.empty() || line.rfind("- ", 0) == 0) {
            current.clear();
        } else if (!current.empty()) {
            bullets[current].second += " " + line;
        }
    }
    for (const auto& [layer, declared] : PublicHeaders(rulesFile)) {
        const std::string lists = layer + "/CMakeLists.txt";
        const auto found = bullets.find(layer);
        if (found == bullets.end()) {
            if (!declared.empty())
                Fault(docName, headingLine,
                      "`" + layer + "`: no list of the public headers that " + lists + " declares");
            continue;
        }
        const auto [bulletLine, text] = found->second;
        std::set<std::string> listed;
        for (const Span& span : BacktickedTexts(text)) listed.insert(span.text);
        for (const std::string& header : declared)
            if (!listed.count(header))
                Fault(docName, bulletLine, "`" + header + "`: a public header in " + lists + ", missing from the list");
        for (const std::string& header : listed)
            if (!declared.count(header))
                Fault(docName, bulletLine, "`" + header + "`: listed, not a public header in " + lists);
        bullets.erase(found);
    }
    for (const auto& [layer, bullet] : bullets)
        Fault(docName, bullet.first, "`" + layer + "`: listed with public headers, not a layer of the rules");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: doccheck <source folder> <layer rules file>\n";
        return 2;
    }
    try {
        const fs::path root = argv[1];
        std::vector<std::string> docs;
        if (fs::is_directory(root / "docs"))
            for (const auto& entry : fs::directory_iterator(root / "docs"))
                if (entry.path().extension() == ".md") docs.push_back("docs/" + entry.path().filename().string());
        std::sort(docs.begin(), docs.end());
        if (fs::exists(root / "README.md")) docs.insert(docs.begin(), "README.md");

        DocCheck check(root);
        for (const std::string& doc : docs) check.CheckDoc(doc);
        check.CheckPublicHeaders("docs/ARCHITECTURE.md", argv[2]);
        if (check.Faults() > 0) {
            std::cout << check.Faults() << " faults in the docs: names and lists the tree does not hold\n";
            return 1;
        }
        std::cout << docs.size() << " docs name " << check.Paths() << " paths and " << check.Names()
                  << " names of the tree; their public header lists match the CMake lists\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "doccheck: " << e.what() << '\n';
        return 2;
    }
}
