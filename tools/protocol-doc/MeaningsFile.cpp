/*
 * Turns a line-based text with "@" directives into a Meanings value. Parse() cuts the text into
 * numbered lines; a directive line chooses a sink, and the lines after it go to that sink until
 * the next directive. The current protocol is remembered beside the sink, because prose, examples
 * and error lines are stored in it. Mistakes are added to the caller's list with their line number
 * and parsing goes on, so one run can report many of them.
 */
#include "tools/protocol-doc/MeaningsFile.h"

#include <charconv>
#include <optional>

namespace {

constexpr std::string_view kComment = "@@";
constexpr char kDirective = '@';
constexpr char kColumn = '|';
constexpr std::string_view kNoUnit = "-";
constexpr std::size_t kColumns = 3;

// Where the lines after a directive go.
enum class Sink { None, Text, Prose, Example, Fields, Errors };

// Returns a view into the caller's text, so it is valid only as long as that text; blank input
// gives an empty view.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Yields one column more than there are bars: "a | b | c" gives three, "a||c" has an empty middle
// one, and an empty line gives a single empty column. A bar cannot be escaped, so one inside a
// meaning makes a fourth column and the line is reported.
std::vector<std::string_view> Columns(std::string_view line) {
    std::vector<std::string_view> columns;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(kColumn, start);
        columns.push_back(Trim(line.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return columns;
}

// The whole text must be a positive int: "1001" passes, while "", "12x", "+5", "0" and a number
// too large for int give nothullopt.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

void AppendLine(std::string& text, std::string_view line) {
    text.append(line);
    text += '\n';
}

class MeaningsParser {
public:
    explicit MeaningsParser(std::vector<std::string>& problems) : m_problems(problems) {}

    Meanings Parse(std::string_view text) {
        int number = 0;
        // The <= lets a text that ends in a line break yield one last empty line, and an empty
        // text one empty line.
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = text.find('\n', start);
            std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++number;
            ParseLine(line, number);
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
        // The result is moved out, so a parser object serves for one text only.
        return std::move(m_meanings);
    }

private:
    void Problem(int line, const std::string& what) {
        m_problems.push_back("line " + std::to_string(line) + ": " + what);
    }

    void ParseLine(std::string_view line, int number) {
        // Tested before the single "@", which would match these lines too. A comment changes no
        // state, so it may stand between an entry and its continuation.
        if (line.starts_with(kComment)) return;
        if (!line.empty() && line.front() == kDirective) {
            Directive(line.substr(1), number);
            return;
        }
        // Text, prose and example keep blank lines as they are. For Text, the last part is the one
        // StartText() added, since adding any other part also changes the sink.
        switch (m_sink) {
            case Sink::None:
                if (!Trim(line).empty()) Problem(number, "text outside any directive");
                break;
            case Sink::Text:
                AppendLine(m_meanings.parts.back().text, line);
                break;
            case Sink::Prose:
                AppendLine(Protocol().prose, line);
                break;
            case Sink::Example:
                AppendLine(Protocol().example, line);
                break;
            case Sink::Fields:
                FieldLine(line, number);
                break;
            case Sink::Errors:
                ErrorLineOf(line, number);
                break;
        }
    }

    void Directive(std::string_view line, int number) {
        // "@protocol 1001 Some title" splits into the name "protocol" and the argument "1001 Some
        // title"; without a space the whole line is the name.
        const std::size_t space = line.find(' ');
        const std::string_view name = line.substr(0, space);
        const std::string_view argument = space == std::string_view::npos ? "" : Trim(line.substr(space + 1));
        // An indented line after a directive must not extend an entry from before it. The old
        // pointers could also dangle once the protocol list grows.
        m_lastField = nullptr;
        m_lastError = nullptr;
        if (name == "text") {
            StartText(number);
        } else if (name == "contents") {
            AddPart(DocPartKind::Contents, "", number);
            m_sink = Sink::None;
        } else if (name == "chapter" || name == "section") {
            if (argument.empty()) Problem(number, "@" + std::string(name) + " needs a title");
            AddPart(name == "chapter" ? DocPartKind::Chapter : DocPartKind::Section, argument, number);
            // A heading makes two parts, the title and a text part for the lines below it.
            StartText(number);
        } else if (name == "request-header" || name == "reply-header") {
            const bool request = name == "request-header";
            AddPart(request ? DocPartKind::RequestHeader : DocPartKind::ReplyHeader, "", number);
            Fields(request ? m_meanings.requestHead : m_meanings.replyHead);
        } else if (name == "host-results") {
            AddPart(DocPartKind::HostResults, "", number);
            m_sink = Sink::None;
        } else if (name == "common") {
            // The common fields add no document part, so the current protocol is ended here by
            // hand instead of in AddPart().
            m_protocol = std::nullopt;
            Fields(m_meanings.common);
        } else if (name == "protocol") {
            StartProtocol(argument, number);
        } else {
            ProtocolDirective(name, argument, number);
        }
    }

    // The directives that belong to the protocol being read.
    void ProtocolDirective(std::string_view name, std::string_view argument, int number) {
        if (!m_protocol) {
            std::string what = "@";
            what += name;
            what += " outside a protocol, or an unknown directive";
            Problem(number, what);
            m_sink = Sink::None;
            return;
        }
        ProtocolMeanings& protocol = Protocol();
        if (name == "same") {
            const std::optional<int> same = Number(argument);
            if (!same) Problem(number, "@same needs a protocol number");
            // 0 marks a missing or bad number; Number() cannot return it for a valid one.
            protocol.same = same.value_or(0);
            m_sink = Sink::None;
        } else if (name == "request") {
            // The flag tells a request with no field lines from one that was not described at all.
            protocol.hasRequest = true;
            Fields(protocol.request);
        } else if (name == "reply") {
            protocol.hasReply = true;
            Fields(protocol.reply);
        } else if (name == "no-reply") {
            protocol.noReply = true;
            m_sink = Sink::None;
        } else if (name == "errors") {
            m_sink = Sink::Errors;
        } else if (name == "example") {
            m_sink = Sink::Example;
        } else {
            Problem(number, "unknown directive @" + std::string(name));
            m_sink = Sink::None;
        }
    }

    void AddPart(DocPartKind kind, std::string_view title, int number) {
        // Starting any other part ends the current protocol, so a later @request or @errors is
        // reported instead of landing in the wrong one.
        if (kind != DocPartKind::Protocol) m_protocol = std::nullopt;
        DocPart& part = m_meanings.parts.emplace_back();
        part.kind = kind;
        part.title = title;
        part.line = number;
    }

    void StartText(int number) {
        AddPart(DocPartKind::Text, "", number);
        m_sink = Sink::Text;
    }

    void StartProtocol(std::string_view argument, int number) {
        const std::size_t space = argument.find(' ');
        const std::optional<int> protocol = Number(argument.substr(0, space));
        const std::string_view title =
            space == std::string_view::npos ? "" : Trim(argument.substr(space + 1));
        if (!protocol || title.empty()) Problem(number, "@protocol needs a number and a title");
        // An entry is added even after a bad heading, with number 0 if need be, so the lines below
        // have a place to go and do not cause further reports.
        ProtocolMeanings& meanings = m_meanings.protocols.emplace_back();
        meanings.number = protocol.value_or(0);
        meanings.title = title;
        meanings.line = number;
        // Kept as an index, because a pointer would break when the vector grows.
        m_protocol = m_meanings.protocols.size() - 1;
        DocPart& part = m_meanings.parts.emplace_back();
        part.kind = DocPartKind::Protocol;
        part.protocol = *m_protocol;
        part.line = number;
        m_sink = Sink::Prose;
    }

    // The target may lie inside an element of the protocol list. It stays valid while in use, as
    // only StartProtocol() grows that list and it also switches the sink to Prose.
    void Fields(FieldMeanings& target) {
        m_fields = &target;
        m_sink = Sink::Fields;
    }

    // A line that starts with a blank continues the entry before it.
    static bool Continues(std::string_view line) {
        return !line.empty() && (line.front() == ' ' || line.front() == '\t');
    }

    void FieldLine(std::string_view line, int number) {
        if (Trim(line).empty()) return;
        // "price | - | last price" followed by "  of the day" gives the meaning "last price of the
        // day". An indented line with no entry before it is read as a new entry.
        if (Continues(line) && m_lastField != nullptr) {
            m_lastField->meaning += ' ';
            m_lastField->meaning.append(Trim(line));
            return;
        }
        const std::vector<std::string_view> columns = Columns(line);
        // The unit may be left blank, which gives the same empty unit as "-"; path and meaning may
        // not.
        if (columns.size() != kColumns || columns[0].empty() || columns[2].empty()) {
            Problem(number, "a field line is PATH | UNIT | MEANING");
            m_lastField = nullptr;
            return;
        }
        const std::string unit = columns[1] == kNoUnit ? "" : std::string(columns[1]);
        // The first line for a path wins. After a duplicate the pointer is null, so its
        // continuation lines cannot be added to the first entry.
        const auto [entry, added] =
            m_fields->emplace(std::string(columns[0]), FieldMeaning{unit, std::string(columns[2]), number});
        if (!added) Problem(number, "a second line for " + std::string(columns[0]));
        m_lastField = added ? &entry->second : nullptr;
    }

    void ErrorLineOf(std::string_view line, int number) {
        if (Trim(line).empty()) return;
        std::vector<ErrorLine>& errors = Protocol().errors;
        if (Continues(line) && m_lastError != nullptr) {
            m_lastError->when += ' ';
            m_lastError->when.append(Trim(line));
            return;
        }
        const std::vector<std::string_view> columns = Columns(line);
        // All three columns are needed here, and repeated codes are kept as separate entries in
        // file order.
        if (columns.size() != kColumns || columns[0].empty() || columns[1].empty() || columns[2].empty()) {
            Problem(number, "an error line is CODE | TEXT | WHEN");
            m_lastError = nullptr;
            return;
        }
        errors.push_back({std::string(columns[0]), std::string(columns[1]), std::string(columns[2]), number});
        // Valid until the next push_back, which is followed at once by this same assignment.
        m_lastError = &errors.back();
    }

    // Needs a current protocol. That holds because the sinks that use it are chosen only while one
    // is set, and each directive that clears it also chooses another sink.
    ProtocolMeanings& Protocol() { return m_meanings.protocols[*m_protocol]; }

    std::vector<std::string>& m_problems;
    Meanings m_meanings;
    Sink m_sink = Sink::None;
    std::optional<std::size_t> m_protocol;
    FieldMeanings* m_fields = nullptr;
    FieldMeaning* m_lastField = nullptr;
    ErrorLine* m_lastError = nullptr;
};

}  // namespace

// New problems are appended; what the caller's list already holds stays.
Meanings ParseMeanings(std::string_view text, std::vector<std::string>& problems) {
    return MeaningsParser(problems).Parse(text);
}
