// kavelo-text-triples: gathers every text the application's sources give in its three languages, so
// that a screen already built can be turned to another language in place.
//
// Usage: kavelo-text-triples <list of source files, one a line> <output .cpp>
//
// A text in three languages is a call tx(u"…", u"…", u"…") or a braced triple {u"…", u"…", u"…"}
// whose first text is Arabic and whose other two are not. Only calls whose three arguments are plain
// literals count; their tokens are copied as they stand, so the compiler reads their escapes. The
// output is written only when it changes, so that an unrelated edit compiles nothing again.
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool identifierChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

void skipSpace(const std::string &s, size_t &i)
{
    for (;;) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n')
                ++i;
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? s.size() : end + 2;
        } else {
            return;
        }
    }
}

// One argument of u"…" literals (adjacent ones join), copied verbatim; false when it is anything else.
bool readLiterals(const std::string &s, size_t &i, std::string &tokens, std::string &bytes)
{
    bool any = false;
    for (;;) {
        size_t j = i;
        skipSpace(s, j);
        if (s.compare(j, 2, "u\"") != 0)
            return any;
        size_t k = j + 2;
        std::string content;
        while (k < s.size() && s[k] != '"') {
            if (s[k] == '\n')
                return false;
            if (s[k] == '\\' && k + 1 < s.size()) {
                content += s[k];
                ++k;
            }
            content += s[k];
            ++k;
        }
        if (k >= s.size())
            return false;
        if (any)
            tokens += ' ';
        tokens += s.substr(j, k + 1 - j);
        bytes += content;
        i = k + 1;
        any = true;
    }
}

bool hasArabic(const std::string &bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0xD8 && c <= 0xDB) // lead bytes of U+0600–U+06FF in UTF-8
            return true;
    return false;
}

void scan(const std::string &s, std::set<std::string> &seen, std::vector<std::string> &out)
{
    for (size_t i = 0; i < s.size(); ++i) {
        char closer = 0;
        size_t at = i;
        if (s[i] == '{') {
            closer = '}';
            at = i + 1;
        } else if (s.compare(i, 3, "tx(") == 0 && (i == 0 || !identifierChar(s[i - 1]))) {
            closer = ')';
            at = i + 3;
        } else {
            continue;
        }
        std::string tokens[3], bytes[3];
        size_t j = at;
        bool ok = true;
        for (int n = 0; n < 3 && ok; ++n) {
            ok = readLiterals(s, j, tokens[n], bytes[n]);
            skipSpace(s, j);
            if (ok)
                ok = j < s.size() && s[j] == (n < 2 ? ',' : closer);
            ++j;
        }
        if (!ok)
            continue;
        if (closer == '}' && (!hasArabic(bytes[0]) || hasArabic(bytes[1]) || hasArabic(bytes[2])))
            continue;
        const std::string entry = "    {" + tokens[0] + ", " + tokens[1] + ", " + tokens[2] + "},\n";
        if (seen.insert(entry).second)
            out.push_back(entry);
        i = j - 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: kavelo-text-triples <source list> <output>\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::cerr << "kavelo-text-triples: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::set<std::string> seen;
    std::vector<std::string> entries;
    for (std::string path; std::getline(list, path);) {
        if (path.empty())
            continue;
        std::ifstream source(path, std::ios::binary);
        std::stringstream text;
        text << source.rdbuf();
        scan(text.str(), seen, entries);
    }
    std::string generated = "// Made by kavelo-text-triples from the application's sources; do not edit.\n"
                            "#include \"core/localization/text_catalogue.h\"\n\n"
                            "const TextTriple kSourceTextTriples[] = {\n";
    for (const std::string &entry : entries)
        generated += entry;
    generated += "    {u\"\", u\"\", u\"\"},\n};\n"
                 "const int kSourceTextTripleCount = int(sizeof(kSourceTextTriples) / sizeof(kSourceTextTriples[0])) - 1;\n";
    {
        std::ifstream old(argv[2], std::ios::binary);
        std::stringstream oldText;
        oldText << old.rdbuf();
        if (old && oldText.str() == generated)
            return 0;
    }
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output << generated;
    return output ? 0 : 1;
}
