#include "tools/protocol-doc/ReferenceWriter.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string_view>

namespace {

constexpr std::string_view kGeneratedNote =
    "<!-- Written by tools/protocol-doc from the codecs' field tables and docs/protocols.meanings. "
    "Do not edit: change those and regenerate. -->";
constexpr std::string_view kArrayItem = "[]";
constexpr std::string_view kOpenNumber = "{{";
constexpr std::string_view kCloseNumber = "}}";

// The order of a table's rows in the reference.
enum class RowOrder {
    FlatRead,   // the flat engine reads the plain fields in table order, then the arrays
    TableRead,  // the generic engine reads every row in table order
    Written,    // replies are written with the keys of every object sorted bytewise
};

struct Row {
    std::string path;
    const ProtoFieldInfo* info = nullptr;
};

std::string_view Leaf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

void ListRows(const ProtoFieldInfoList& table, const std::string& prefix, RowOrder order,
              std::vector<Row>& out) {
    std::vector<const ProtoFieldInfo*> rows;
    for (const ProtoFieldInfo& row : table) rows.push_back(&row);
    if (order == RowOrder::Written) {
        std::sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) { return a->key < b->key; });
    } else if (order == RowOrder::FlatRead) {
        std::stable_partition(rows.begin(), rows.end(),
                              [](const auto* row) { return row->type != FLD_ARRAY; });
    }
    for (const ProtoFieldInfo* row : rows) {
        const std::string path = prefix + std::string(row->key);
        out.push_back({path, row});
        if (row->type == FLD_ARRAY) ListRows(row->items, path + std::string(kArrayItem) + ".", order, out);
    }
}

std::string WireType(const ProtoFieldInfo& row) {
    switch (row.type) {
        case FLD_INT32:
            return "int32 as string";
        case FLD_INT64:
            return "int64 as string";
        case FLD_STRING:
        case FLD_WSTRING:
            return "string";
        case FLD_ARRAY:
            break;
        default:
            return "?";
    }
    switch (row.elementType) {
        case FLD_OBJECT:
            return "array of objects";
        case FLD_INT32:
            return "array of int32 numbers";
        case FLD_INT64:
            return "array of int64 numbers";
        default:
            return "array of strings";
    }
}

std::string Presence(const ProtoFieldInfo& row) {
    if (row.select != 0) return "with NeedKLData " + std::to_string(row.select);
    return row.type == FLD_ARRAY ? "always; null when empty" : "always";
}

// The anchor a Markdown renderer gives a heading.
std::string Slug(std::string_view title) {
    std::string slug;
    for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_') {
            slug += static_cast<char>(std::tolower(byte));
        } else if (c == ' ') {
            slug += '-';
        }
    }
    return slug;
}

std::string ProtocolHeading(const ProtocolMeanings& protocol) {
    return std::to_string(protocol.number) + " " + protocol.title;
}

std::string_view TrimLines(std::string_view text) {
    while (!text.empty() && (text.front() == '\n' || text.front() == ' ')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    return text;
}

class ReferenceWriter {
public:
    ReferenceWriter(const Meanings& meanings, const CodeFacts& facts, std::vector<std::string>& problems)
        : m_meanings(meanings), m_facts(facts), m_problems(problems) {}

    std::string Write() {
        IndexProtocols();
        Block(std::string(kGeneratedNote));
        for (const DocPart& part : m_meanings.parts) WritePart(part);
        for (const auto& [key, meaning] : m_meanings.common)
            if (!m_usedCommon.contains(key))
                Problem(meaning.line, "the common meaning of " + key + " is used by no field");
        std::string text;
        for (const std::string& block : m_blocks) {
            if (!text.empty()) text += "\n\n";
            text += block;
        }
        text += '\n';
        return text;
    }

private:
    void Problem(int line, const std::string& what) {
        m_problems.push_back("line " + std::to_string(line) + ": " + what);
    }

    void Block(std::string_view text) {
        const std::string_view trimmed = TrimLines(text);
        if (!trimmed.empty()) m_blocks.emplace_back(trimmed);
    }

    void IndexProtocols() {
        for (const ServedProtocol& served : m_facts.protocols) m_served[served.number] = &served;
        for (const ProtocolMeanings& protocol : m_meanings.protocols) {
            if (!m_served.contains(protocol.number)) {
                Problem(protocol.line,
                        "protocol " + std::to_string(protocol.number) + " is in no protocol table");
            } else if (!m_described.emplace(protocol.number, &protocol).second) {
                Problem(protocol.line, "protocol " + std::to_string(protocol.number) + " is described twice");
            }
        }
        for (const ServedProtocol& served : m_facts.protocols)
            if (!m_described.contains(served.number))
                m_problems.push_back("protocol " + std::to_string(served.number) + " (" + served.codec +
                                     ") has no @protocol section");
    }

    // The text with each {{name}} replaced by the code's number of that name.
    std::string Numbers(std::string_view text, int line) {
        std::string out;
        for (std::size_t start = 0;;) {
            const std::size_t open = text.find(kOpenNumber, start);
            if (open == std::string_view::npos) {
                out.append(text.substr(start));
                return out;
            }
            const std::size_t close = text.find(kCloseNumber, open);
            if (close == std::string_view::npos) {
                Problem(line, "an unclosed " + std::string(kOpenNumber));
                out.append(text.substr(start));
                return out;
            }
            out.append(text.substr(start, open - start));
            const std::string name(text.substr(open + kOpenNumber.size(), close - open - kOpenNumber.size()));
            const auto number = m_facts.numbers.find(name);
            if (number == m_facts.numbers.end()) {
                Problem(line, "the code names no number " + name);
            } else {
                out += number->second;
            }
            start = close + kCloseNumber.size();
        }
    }

    void WritePart(const DocPart& part) {
        switch (part.kind) {
            case DocPartKind::Text:
                Block(Numbers(part.text, part.line));
                break;
            case DocPartKind::Contents:
                WriteContents();
                break;
            case DocPartKind::Chapter:
                Block("## " + part.title);
                break;
            case DocPartKind::Section:
                Block("### " + part.title);
                break;
            case DocPartKind::RequestHeader:
                WriteHeaderTable(m_facts.requestHead, m_meanings.requestHead, part.line, true);
                break;
            case DocPartKind::ReplyHeader:
                WriteHeaderTable(m_facts.replyHead, m_meanings.replyHead, part.line, false);
                break;
            case DocPartKind::HostResults:
                WriteHostResults();
                break;
            case DocPartKind::Protocol:
                WriteProtocol(m_meanings.protocols[part.protocol]);
                break;
        }
    }

    void WriteContents() {
        std::string list;
        for (const DocPart& part : m_meanings.parts) {
            std::string title;
            std::string indent;
            if (part.kind == DocPartKind::Chapter) {
                title = part.title;
            } else if (part.kind == DocPartKind::Section) {
                title = part.title;
                indent = "  ";
            } else if (part.kind == DocPartKind::Protocol) {
                title = ProtocolHeading(m_meanings.protocols[part.protocol]);
                indent = "  ";
            } else {
                continue;
            }
            list += indent + "- [" + title + "](#" + Slug(title) + ")\n";
        }
        Block(list);
    }

    std::string TableRow(const Row& row, std::string_view third, const FieldMeaning& meaning) {
        return "| `" + row.path + "` | " + WireType(*row.info) + " | " + std::string(third) + " | " +
               Numbers(meaning.unit, meaning.line) + " | " + Numbers(meaning.meaning, meaning.line) + " |\n";
    }

    void WriteHeaderTable(const ProtoFieldInfoList& head, const FieldMeanings& meanings, int line,
                          bool request) {
        std::vector<Row> rows;
        ListRows(head, "", request ? RowOrder::FlatRead : RowOrder::Written, rows);
        std::string table = "| Field | Wire type | " + std::string(request ? "Required" : "Present") +
                            " | Unit | Meaning |\n|---|---|---|---|---|\n";
        std::set<std::string> listed;
        for (const Row& row : rows) {
            listed.insert(row.path);
            const auto meaning = meanings.find(row.path);
            if (meaning == meanings.end()) {
                Problem(line, "no meaning for the header field " + row.path);
                continue;
            }
            table += TableRow(row, request ? (row.info->optional ? "optional" : "required") : "always",
                              meaning->second);
        }
        for (const auto& [path, meaning] : meanings)
            if (!listed.contains(path)) Problem(meaning.line, "the header has no field " + path);
        Block(table);
    }

    void WriteHostResults() {
        std::string table = "| Host result | ErrCode | ErrDesc |\n|---|---|---|\n";
        for (const HostResultText& row : m_facts.hostResults)
            table +=
                "| " + row.result + " | " + std::to_string(row.errCode) + " | \"" + row.errDesc + "\" |\n";
        Block(table);
    }

    // The meaning of a field: its own line, the line of the protocol named by @same, the common line.
    const FieldMeaning* MeaningOf(const ProtocolMeanings& protocol, bool request, const std::string& path) {
        const FieldMeanings& own = request ? protocol.request : protocol.reply;
        if (const auto it = own.find(path); it != own.end()) return &it->second;
        if (protocol.same != 0) {
            const auto same = m_described.find(protocol.same);
            if (same != m_described.end()) {
                const FieldMeanings& other = request ? same->second->request : same->second->reply;
                if (const auto it = other.find(path); it != other.end()) return &it->second;
            }
        }
        const std::string leaf(Leaf(path));
        if (const auto it = m_meanings.common.find(leaf); it != m_meanings.common.end()) {
            m_usedCommon.insert(leaf);
            return &it->second;
        }
        return nullptr;
    }

    void WriteFieldTable(const ProtocolMeanings& protocol, const ServedProtocol& served, bool request) {
        const ProtoMessageInfo& message = served.message;
        const RowOrder order = !request                                 ? RowOrder::Written
                               : message.engine == ProtoEngine::Generic ? RowOrder::TableRead
                                                                        : RowOrder::FlatRead;
        std::vector<Row> rows;
        ListRows(request ? message.request : message.reply, "", order, rows);
        const std::string side = request ? "request" : "reply";
        std::string table;
        if (request) {
            table =
                "Request `ReqParam`, in the order it is read:\n\n| Field | Wire type | Required | Unit | "
                "Meaning |\n|---|---|---|---|---|\n";
        } else {
            table = std::string(served.role == ProtocolRole::Push ? "Push" : "Reply") +
                    " `RetData`, in the order it is written:\n\n| Field | Wire type | Present | Unit | "
                    "Meaning |\n|---|---|---|---|---|\n";
        }
        std::set<std::string> listed;
        for (const Row& row : rows) {
            listed.insert(row.path);
            const FieldMeaning* meaning = MeaningOf(protocol, request, row.path);
            if (meaning == nullptr) {
                Problem(protocol.line, "protocol " + std::to_string(protocol.number) + " " + side +
                                           ": no meaning for " + row.path);
                continue;
            }
            const std::string third =
                request ? (row.info->optional ? "optional" : "required") : Presence(*row.info);
            table += TableRow(row, third, *meaning);
        }
        const FieldMeanings& own = request ? protocol.request : protocol.reply;
        for (const auto& [path, meaning] : own)
            if (!listed.contains(path))
                Problem(meaning.line,
                        "protocol " + std::to_string(protocol.number) + " " + side + " has no field " + path);
        if (rows.empty())
            table = request ? "The request has no body fields." : "The reply has no body fields.";
        Block(table);
    }

    std::string CodecLine(const ServedProtocol& served) {
        std::string line = "Codec `" + served.codec + "`, " +
                           (served.message.engine == ProtoEngine::Flat ? "flat" : "generic") + " engine";
        if (served.role == ProtocolRole::Request) {
            line += served.message.errorsCarryBody ? "; an error reply carries `RetData` too"
                                                   : "; an error reply is the header alone";
        }
        std::string shared;
        for (const ServedProtocol& other : m_facts.protocols)
            if (other.codec == served.codec && other.number != served.number)
                shared += (shared.empty() ? "" : ", ") + std::to_string(other.number);
        if (!shared.empty()) line += "; the same codec serves " + shared;
        return line + ".";
    }

    void CheckErrorTexts(const ErrorLine& error) {
        std::string_view text = error.text;
        for (std::size_t open = text.find('"'); open != std::string_view::npos; open = text.find('"', open)) {
            const std::size_t close = text.find('"', open + 1);
            if (close == std::string_view::npos) {
                Problem(error.line, "an unclosed quote in an error text");
                return;
            }
            const std::string quoted(text.substr(open + 1, close - open - 1));
            if (!m_facts.errorTexts.contains(quoted))
                Problem(error.line, "the plug-in sends no error text \"" + quoted + "\"");
            open = close + 1;
        }
    }

    void WriteErrors(const ProtocolMeanings& protocol) {
        if (protocol.errors.empty()) return;
        std::string table = "Error replies:\n\n| ErrCode | ErrDesc | When |\n|---|---|---|\n";
        for (const ErrorLine& error : protocol.errors) {
            CheckErrorTexts(error);
            table +=
                "| " + error.code + " | " + error.text + " | " + Numbers(error.when, error.line) + " |\n";
        }
        Block(table);
    }

    void WriteProtocol(const ProtocolMeanings& protocol) {
        Block("### " + ProtocolHeading(protocol));
        const auto served = m_served.find(protocol.number);
        Block(Numbers(protocol.prose, protocol.line));
        if (served == m_served.end()) return;
        const ServedProtocol& row = *served->second;
        if (protocol.same != 0 && !m_described.contains(protocol.same))
            Problem(protocol.line,
                    "@same names protocol " + std::to_string(protocol.same) + ", which has no section");
        Block(CodecLine(row));
        if (row.role == ProtocolRole::Push) {
            if (protocol.hasRequest) Problem(protocol.line, "a push is never read: no @request");
        } else if (!protocol.hasRequest) {
            Problem(protocol.line, "protocol " + std::to_string(protocol.number) + " has no @request");
        } else {
            WriteFieldTable(protocol, row, true);
        }
        if (protocol.noReply) {
            if (protocol.hasReply) Problem(protocol.line, "@no-reply and @reply together");
        } else if (!protocol.hasReply) {
            Problem(protocol.line, "protocol " + std::to_string(protocol.number) + " has no @reply");
        } else {
            WriteFieldTable(protocol, row, false);
        }
        WriteErrors(protocol);
        Block(protocol.example);
    }

    const Meanings& m_meanings;
    const CodeFacts& m_facts;
    std::vector<std::string>& m_problems;
    std::map<int, const ServedProtocol*> m_served;
    std::map<int, const ProtocolMeanings*> m_described;
    std::set<std::string> m_usedCommon;
    std::vector<std::string> m_blocks;
};

}  // namespace

std::string WriteReference(const Meanings& meanings, const CodeFacts& facts,
                           std::vector<std::string>& problems) {
    return ReferenceWriter(meanings, facts, problems).Write();
}
