#pragma once
// The hand-written half of the protocol reference (docs/protocols.meanings): prose, the meaning and unit of
// every field, each protocol's error replies and examples, in a line format of its own. Lines that start
// with "@" are directives; "@@" starts a comment line. The generator's main thread parses it once.
//
//   @text                   markdown until the next directive (also after @chapter, @section, @protocol)
//   @contents               the generated list of chapters, sections and protocols
//   @chapter TITLE          a chapter (##); @section TITLE a section within it (###)
//   @request-header         the generated request header table; its field lines follow
//   @reply-header           the same for the reply header
//   @host-results           the generated table of the host's request results
//   @common                 field lines used by every field of that key that has no meaning of its own
//   @protocol NUMBER TITLE  a protocol (###) with its description
//   @same NUMBER            fields without a line here take that protocol's line of the same path first
//   @request, @reply        field lines of the body, one per field: PATH | UNIT | MEANING
//   @no-reply               the protocol is never answered: no reply table
//   @errors                 error lines: CODE | TEXT | WHEN (quoted texts must be texts the plug-in sends)
//   @example                markdown, copied as it is
//
// A field line's PATH names an array item's field as ARRAY[].FIELD; UNIT "-" is none. A line that starts
// with a blank continues the line before it. "{{name}}" in prose, meanings and error lines is a number
// taken from the code.
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct FieldMeaning {
    std::string unit;  // empty: none
    std::string meaning;
    int line = 0;
};
using FieldMeanings = std::map<std::string, FieldMeaning>;  // by path

struct ErrorLine {
    std::string code;
    std::string text;
    std::string when;
    int line = 0;
};

struct ProtocolMeanings {
    int number = 0;
    std::string title;
    int line = 0;
    std::string prose;
    int same = 0;  // 0: none
    bool hasRequest = false;
    bool hasReply = false;
    bool noReply = false;
    FieldMeanings request;
    FieldMeanings reply;
    std::vector<ErrorLine> errors;
    std::string example;
};

enum class DocPartKind {
    Text,
    Contents,
    Chapter,
    Section,
    RequestHeader,
    ReplyHeader,
    HostResults,
    Protocol
};

struct DocPart {
    DocPartKind kind = DocPartKind::Text;
    std::string title;         // chapters and sections
    std::string text;          // the markdown of a text part
    std::size_t protocol = 0;  // index into Meanings::protocols
    int line = 0;
};

struct Meanings {
    std::vector<DocPart> parts;  // in document order
    std::vector<ProtocolMeanings> protocols;
    FieldMeanings common;
    FieldMeanings requestHead;
    FieldMeanings replyHead;
};

// Appends one line to problems for each line that does not fit the format ("line N: ...").
Meanings ParseMeanings(std::string_view text, std::vector<std::string>& problems);
