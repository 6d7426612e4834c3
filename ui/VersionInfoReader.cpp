/*
 * Keeps a copy of a version block and finds values in it by backslash-separated paths. The block
 * comes from an ELF section of a file or from the running program, and both ways end in loadBlock,
 * which keeps the copy only when it names a translation. That translation then selects the default
 * string table for GetString. Each query walks the tree again from the root, and a failed load
 * leaves the reader empty.
 */
#include "ui/VersionInfoReader.h"

#include <cstdio>

#include "platform/LittleEndian.h"
#include "ui/ElfSection.h"
#include "ui/OwnVersionBlock.h"
#include "ui/VersionBlockFormat.h"

namespace kvx {

namespace {

namespace vb = versionblock;

// One node of the block, checked against the bytes that contain it.
struct Node {
    std::size_t begin = 0;     // offset of the node
    std::size_t end = 0;       // offset just past it
    // Points into the block's bytes, so a node must not outlive them.
    std::string_view key;
    std::uint16_t type = 0;
    std::size_t valueBegin = 0;
    std::size_t valueLength = 0;
    std::size_t childrenBegin = 0;
};

// Reads the node at `at`, which must end by `limit`, the end of its parent or of the data. Gives
// nullopt when any of its lengths reach outside that range.
std::optional<Node> readNode(std::span<const std::uint8_t> data, std::size_t at, std::size_t limit) {
    // The test at > limit has to come before the subtraction, which would wrap around otherwise.
    if (at % 4 != 0 || limit > data.size() || at > limit || limit - at < vb::kHeaderSize) return std::nullopt;
    Node n;
    n.begin = at;
    const std::size_t length = le::getU16(&data[at]);
    n.valueLength = le::getU16(&data[at + 2]);
    n.type = le::getU16(&data[at + 4]);
    // The shortest node is a header and the NUL of an empty key, so a length of 0 is refused and a
    // walk over siblings always moves on.
    if (length < vb::kHeaderSize + 1 || length > limit - at) return std::nullopt;
    n.end = at + length;
    const std::size_t keyBegin = at + vb::kHeaderSize;
    std::size_t keyEnd = keyBegin;
    while (keyEnd < n.end && data[keyEnd] != 0) ++keyEnd;
    if (keyEnd == n.end) return std::nullopt;
    n.key = std::string_view(reinterpret_cast<const char*>(&data[keyBegin]), keyEnd - keyBegin);
    // For the root at 0 with its 15-character key, the NUL is at 21 and the value starts at 24; 24
    // value bytes put the children at 48.
    n.valueBegin = vb::align4(keyEnd + 1);
    if (n.valueBegin > n.end || n.valueLength > n.end - n.valueBegin) return std::nullopt;
    n.childrenBegin = vb::align4(n.valueBegin + n.valueLength);
    // Rounding up can pass the end when the node's length leaves out the last padding; the node
    // then has no children.
    if (n.childrenBegin > n.end) n.childrenBegin = n.end;
    return n;
}

// Compares without regard to ASCII case, independent of the locale.
bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

bool VersionInfoReader::Load(const std::string& fileName) {
    Release();
    auto section = ElfSection::fromFile(fileName, vb::kSectionName);
    if (!section) return false;
    return loadBlock(*section);
}

bool VersionInfoReader::loadBlock(std::span<const std::uint8_t> block) {
    Release();
    if (block.empty()) return false;
    mData.assign(block.begin(), block.end());
    // query() reads mData, so the copy has to be made first.
    const auto translation = query("\\VarFileInfo\\Translation");
    if (!translation || translation->bytes.size() < 4) {
        Release();
        return false;
    }
    const std::uint16_t language = le::getU16(translation->bytes.data());
    const std::uint16_t codePage = le::getU16(translation->bytes.data() + 2);
    // Language goes in the high half, the form stringPath prints: 0x0409 and 0x04E4 give
    // 0x040904E4.
    mTranslation = (std::uint32_t{language} << 16) | codePage;
    return true;
}

bool VersionInfoReader::loadOwn() { return loadBlock(ownVersionBlock()); }

// Goes down one level per path part and takes the first child whose key matches. Empty parts at
// the front are skipped, so a path of backslashes alone gives the root's value.
std::optional<VersionInfoReader::Value> VersionInfoReader::query(std::string_view subBlock) const {
    if (mData.empty()) return std::nullopt;
    const std::span<const std::uint8_t> data(mData);
    auto node = readNode(data, 0, data.size());
    if (!node) return std::nullopt;

    std::string_view rest = subBlock;
    while (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
    while (!rest.empty()) {
        const std::size_t cut = rest.find('\\');
        const std::string_view key = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
        std::optional<Node> match;
        for (std::size_t at = node->childrenBegin; at < node->end;) {
            auto child = readNode(data, at, node->end);
            // A damaged child fails the whole query, since without its length the next sibling
            // cannot be found.
            if (!child) return std::nullopt;
            if (sameKey(child->key, key)) {
                match = child;
                break;
            }
            at = vb::align4(child->end);
        }
        if (!match) return std::nullopt;
        node = match;
    }

    Value value;
    value.type = node->type;
    std::size_t length = node->valueLength;
    if (node->type == vb::kTypeText) {
        // The text ends at its NUL (or at the end of the value when a writer left it out).
        std::size_t n = 0;
        while (n < length && data[node->valueBegin + n] != 0) ++n;
        length = n;
    }
    value.bytes = data.subspan(node->valueBegin, length);
    return value;
}

std::string VersionInfoReader::stringPath(std::uint32_t translation, std::string_view name) {
    char table[16];
    // Padded to eight digits, because table names keep their leading zeros, as in "040904e4".
    std::snprintf(table, sizeof table, "%08lx", static_cast<unsigned long>(translation));
    std::string path = "\\StringFileInfo\\";
    path += table;
    path += '\\';
    path += name;
    return path;
}

std::string VersionInfoReader::GetString(std::string_view name, std::uint32_t translation) const {
    if (mData.empty()) return {};
    // A translation of 0 stands for the one found when the block was loaded.
    const auto value = query(stringPath(translation != 0 ? translation : mTranslation, name));
    // A missing string and a binary value both come back as empty text, the same as an empty
    // string.
    if (!value || value->type != vb::kTypeText) return {};
    return std::string(reinterpret_cast<const char*>(value->bytes.data()), value->bytes.size());
}

void VersionInfoReader::Release() {
    mData.clear();
    mData.shrink_to_fit();
    mTranslation = 0;
}

}  // namespace kvx
