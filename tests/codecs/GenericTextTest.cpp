// Replies of the generic codecs written straight as text against the text of their value tree, which the
// JSON library's own writer checks: numbers at their bounds, texts that need escapes, UTF-8 and wide texts,
// empty arrays and items, and the corners of the descriptor engine (an item's own arrays stay null, an item
// without wanted rows is null).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "selvane/codecs/ProtoGenericCodec.h"
#include "selvane/codecs/ProtoObjectArray.h"
#include "selvane/codecs/ProtoValueArray.h"
#include "support/CodecTestKit.h"

namespace {

using I32 = std::numeric_limits<std::int32_t>;
using I64 = std::numeric_limits<std::int64_t>;

// The two rows of this item carry selection numbers, so the cases that pass a wanted set change
// what is written of it.
struct Pad_LineArrItem {
    std::int32_t Num = 0;
    std::wstring Title;
};

// Its table lists Marks before Id, while the expected text has Id first: members are written in
// the order of their names, not of the table.
struct Pad_BoxArrItem {
    std::int64_t Id = 0;
    std::vector<std::int64_t> Marks;
};

// A reply with scalars, value arrays and object arrays. Untouched, it is expected to write
// "Version":"1", with ErrCode and Protocol at 0, so those are the header's own defaults.
struct Pad_Ret : ProtoHead {
    std::int32_t Small = 0;
    std::int64_t Big = 0;
    std::string Text;
    std::wstring Wide;
    std::vector<std::int32_t> Nums;
    std::vector<std::int64_t> Bigs;
    std::vector<std::wstring> Words;
    std::vector<Pad_LineArrItem> LineArr;
    std::vector<Pad_BoxArrItem> BoxArr;
};

constexpr int kNumRow = 1;    // selection numbers of the line item's rows
constexpr int kTitleRow = 2;  //
constexpr int kNoRow = 9;     // names no row

constexpr ProtoField<Pad_LineArrItem> kLineItem[] = {
    {"Num", &Pad_LineArrItem::Num, kProtoRequired, kNumRow},
    {"Title", &Pad_LineArrItem::Title, kProtoRequired, kTitleRow},
};
constexpr ProtoValueArray<Pad_BoxArrItem, std::int64_t> kMarks{&Pad_BoxArrItem::Marks};
constexpr ProtoField<Pad_BoxArrItem> kBoxItem[] = {
    {"Marks", kMarks},
    {"Id", &Pad_BoxArrItem::Id},
};
constexpr ProtoValueArray<Pad_Ret, std::int32_t> kNums{&Pad_Ret::Nums};
constexpr ProtoValueArray<Pad_Ret, std::int64_t> kBigs{&Pad_Ret::Bigs};
constexpr ProtoValueArray<Pad_Ret, std::wstring> kWords{&Pad_Ret::Words};
constexpr ProtoObjectArray<Pad_Ret, Pad_LineArrItem> kLineArr{&Pad_Ret::LineArr, kLineItem};
constexpr ProtoObjectArray<Pad_Ret, Pad_BoxArrItem> kBoxArr{&Pad_Ret::BoxArr, kBoxItem};

// BoxArr is marked optional here, yet when empty it is expected as null just like the other
// arrays.
constexpr ProtoField<Pad_Ret> kRetBody[] = {
    {"Small", &Pad_Ret::Small}, {"Big", &Pad_Ret::Big}, {"Text", &Pad_Ret::Text},
    {"Wide", &Pad_Ret::Wide},   {"Nums", kNums},        {"Bigs", kBigs},
    {"Words", kWords},          {"LineArr", kLineArr},  {"BoxArr", kBoxArr, kProtoOptional},
};
constexpr ProtoGenericLayout<ProtoHead, Pad_Ret> kLayout{ProtoTable<ProtoHead>{}, kRetBody};
// With no row for the body there is nothing to open an object for, so "RetData" is expected as
// null and not as {}.
constexpr ProtoGenericLayout<ProtoHead, Pad_Ret> kNoRowsLayout{ProtoTable<ProtoHead>{},
                                                               ProtoTable<Pad_Ret>{}};

class CProtoPad : public CProtoGenericCodec<ProtoHead, Pad_Ret> {
public:
    using ReqRecord = ProtoHead;
    using RetRecord = Pad_Ret;

    // An empty wanted set filters nothing: codecs built with the defaults write both rows of a
    // line item. A set holding 2 leaves just "Title".
    explicit CProtoPad(const ProtoGenericLayout<ProtoHead, Pad_Ret>& layout = kLayout,
                       std::set<int> wanted = {})
        : CProtoGenericCodec(layout, nullptr, nullptr), m_wanted(std::move(wanted)) {}

protected:
    // The address is taken on each call, so a codec copied into a test case points at its own set
    // and not at that of the codec it was copied from.
    ProtoFieldSet FieldSelection() const override { return &m_wanted; }

private:
    std::set<int> m_wanted;
};

Pad_Ret Baseline() {
    Pad_Ret ret;
    ret.Protocol = 1033;
    ret.Small = 7;
    ret.Big = 8;
    ret.Text = "t";
    ret.Wide = L"w";
    return ret;
}

// The head as it reads while a case keeps Baseline's header values; sorted names put "Version"
// behind the body. A case that changes ErrCode, ErrDesc or Version cannot use Wire and spells out
// the whole text or leaves it empty.
constexpr char kHeadBefore[] = R"({"ErrCode":"0","ErrDesc":"","Protocol":"1033","RetData":)";
constexpr char kHeadAfter[] = R"(,"Version":"1"})";

std::string Wire(const std::string& body) {
    return kHeadBefore + body + kHeadAfter;
}

// The body of Baseline with the given "LineArr".
std::string BaselineBody(const std::string& lines = "null") {
    return R"({"Big":"8","Bigs":null,"BoxArr":null,"LineArr":)" + lines +
           R"(,"Nums":null,"Small":"7","Text":"t","Wide":"w","Words":null})";
}

// The record is a plain function pointer, to which a lambda without captures converts, so the test
// builds its record anew when it runs.
struct GenericTextCase {
    const char* name;
    Pad_Ret (*record)();
    CProtoPad codec;
    std::string wire;  // empty: the text of the value tree is all that is known
};

// GoogleTest finds this by argument-dependent look-up; without it a failure would print the bytes
// of the case instead of its name.
void PrintTo(const GenericTextCase& c, std::ostream* os) {
    *os << c.name;
}

class GenericTextTest : public ::testing::TestWithParam<GenericTextCase> {};

TEST_P(GenericTextTest, TextIsTheValueTreesText) {
    const GenericTextCase& c = GetParam();
    // WriteReply checks MakeRetText against MakeRetJson and the library's writer.
    const std::string text = WriteReply<CProtoPad>(c.record(), c.codec);
    if (!c.wire.empty()) {
        EXPECT_EQ(text, c.wire);
    }
}

const GenericTextCase kCases[] = {
    {"every_member_at_its_record_default", [] { return Pad_Ret(); }, CProtoPad(),
     R"({"ErrCode":"0","ErrDesc":"","Protocol":"0","RetData":{"Big":"0","Bigs":null,"BoxArr":null,"LineArr":null,)"
     R"("Nums":null,"Small":"0","Text":"","Wide":"","Words":null},"Version":"1"})"},
    {"integers_at_their_lower_bounds",
     [] {
         Pad_Ret ret = Baseline();
         ret.Small = I32::min();
         ret.Big = I64::min();
         ret.ErrCode = I64::min();
         // Elements are written as bare numbers while scalar members are quoted: -2147483648 in
         // "Nums", but "-2147483648" in "Small".
         ret.Nums = {I32::min()};
         ret.Bigs = {I64::min()};
         return ret;
     },
     CProtoPad(),
     R"({"ErrCode":"-9223372036854775808","ErrDesc":"","Protocol":"1033","RetData":{"Big":"-9223372036854775808",)"
     R"("Bigs":[-9223372036854775808],"BoxArr":null,"LineArr":null,"Nums":[-2147483648],)"
     R"("Small":"-2147483648","Text":"t","Wide":"w","Words":null},"Version":"1"})"},
    {"integers_at_their_upper_bounds_and_around_zero",
     [] {
         Pad_Ret ret = Baseline();
         ret.Small = I32::max();
         ret.Big = I64::max();
         ret.Nums = {I32::max(), -1, 0, 1};
         // 4294967296 is 2 to the power of 32, so an element cut to 32 bits on the way would come
         // out as 0.
         ret.Bigs = {I64::max(), -1, 0, 4294967296};
         return ret;
     },
     CProtoPad(),
     Wire(
         R"({"Big":"9223372036854775807","Bigs":[9223372036854775807,-1,0,4294967296],"BoxArr":null,)"
         R"("LineArr":null,"Nums":[2147483647,-1,0,1],"Small":"2147483647","Text":"t","Wide":"w","Words":null})")},
    {"negative_header_members",
     [] {
         Pad_Ret ret = Baseline();
         ret.Version = -1;
         ret.Protocol = -1033;
         ret.ErrCode = -1;
         ret.ErrDesc = "请求失败！";
         return ret;
     },
     CProtoPad(),
     R"({"ErrCode":"-1","ErrDesc":"请求失败！","Protocol":"-1033","RetData":)" + BaselineBody() +
         R"(,"Version":"-1"})"},
    {"texts_with_escapes_control_bytes_and_UTF_8",
     [] {
         Pad_Ret ret = Baseline();
         ret.Text = "q\"b\\s/\b\f\n\r\t\x01\x1f\x7f参数错误！";
         return ret;
     },
     CProtoPad(),
     Wire(R"({"Big":"8","Bigs":null,"BoxArr":null,"LineArr":null,"Nums":null,"Small":"7",)"
          R"("Text":"q\"b\\s/\b\f\n\r\t\u0001\u001f)"
          "\x7f"
          R"(参数错误！","Wide":"w","Words":null})")},
    {"bytes_that_are_no_UTF_8_pass_as_they_are",
     [] {
         Pad_Ret ret = Baseline();
         ret.Text = "\xff\xfe\xc3";
         // The explicit length of 3 keeps the NUL and the b behind it; built from the literal
         // alone, the string would end after the a.
         ret.ErrDesc = std::string("a\0b", 3);
         return ret;
     },
     CProtoPad(), ""},
    {"wide_texts_in_members_items_and_elements",
     [] {
         Pad_Ret ret = Baseline();
         // The code point lies above U+FFFF, so it is two units where wchar_t has 16 bits and one
         // where it has 32. Either way four UTF-8 bytes are expected.
         ret.Wide = L"港股\U0001F600\"";
         // Five units go in, but the expected element is "ab": a wide text ends at its first NUL.
         ret.Words = {L"", L"参数", std::wstring(L"ab\0cd", 5)};
         ret.LineArr = {{1, L"腾讯控股"}, {-2, L"\\n"}};
         return ret;
     },
     CProtoPad(),
     Wire(
         R"({"Big":"8","Bigs":null,"BoxArr":null,"LineArr":[{"Num":"1","Title":"腾讯控股"},{"Num":"-2","Title":"\\n"}],)"
         R"("Nums":null,"Small":"7","Text":"t","Wide":"港股😀\"","Words":["","参数","ab"]})")},
    {"empty_arrays_are_null_and_empty_items_are_objects",
     [] {
         Pad_Ret ret = Baseline();
         ret.LineArr.resize(2);
         return ret;
     },
     CProtoPad(), Wire(BaselineBody(R"([{"Num":"0","Title":""},{"Num":"0","Title":""}])"))},
    {"an_array_inside_an_item_stays_null",
     [] {
         Pad_Ret ret = Baseline();
         // The values 1 and 2 of the first item do not reach the text; its "Marks" is null just
         // like that of the second item, which has none.
         ret.BoxArr = {{5, {1, 2}}, {6, {}}};
         return ret;
     },
     CProtoPad(),
     Wire(
         R"({"Big":"8","Bigs":null,"BoxArr":[{"Id":"5","Marks":null},{"Id":"6","Marks":null}],"LineArr":null,)"
         R"("Nums":null,"Small":"7","Text":"t","Wide":"w","Words":null})")},
    {"items_keep_their_wanted_rows",
     [] {
         Pad_Ret ret = Baseline();
         ret.LineArr = {{3, L"x"}};
         return ret;
     },
     CProtoPad(kLayout, {kTitleRow}), Wire(BaselineBody(R"([{"Title":"x"}])"))},
    {"an_item_without_wanted_rows_is_null",
     [] {
         Pad_Ret ret = Baseline();
         // The number 9 matches neither row, yet both items keep their place: the array is
         // [null,null], not [] or null.
         ret.LineArr = {{3, L"x"}, {4, L"y"}};
         return ret;
     },
     CProtoPad(kLayout, {kNoRow}), Wire(BaselineBody("[null,null]"))},
    {"a_body_without_rows_is_null", [] { return Baseline(); }, CProtoPad(kNoRowsLayout), Wire("null")},
};

INSTANTIATE_TEST_SUITE_P(GenericText, GenericTextTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GenericTextCase>& info) {
                             // The case name becomes part of the test's name, so it has to be
                             // unique and made of letters, digits and underscores.
                             return info.param.name;
                         });

TEST(GenericText, WritingReplacesWhatTheTextHeldAndKeepsItsMemory) {
    Pad_Ret ret = Baseline();
    ret.LineArr = {{1, L"a"}};
    CProtoPad codec;
    // The codec reads the record through this pointer, so the record has to live until the text is
    // made.
    codec.m_pRet = &ret;
    // The old text is longer than the reply, so leftover x's would show in the comparison, and the
    // reply fits into the memory already there.
    std::string text(4096, 'x');
    const char* memory = text.data();
    ASSERT_TRUE(codec.MakeRetText(text));
    EXPECT_EQ(Unterminated(text), Wire(BaselineBody(R"([{"Num":"1","Title":"a"}])")));
    EXPECT_EQ(text.data(), memory) << "the text's memory was given up";

    // Without a record the call fails and empties the text, so the reply written above does not
    // linger in it.
    CProtoPad noRecord;
    EXPECT_FALSE(noRecord.MakeRetText(text));
    EXPECT_EQ(text, "");
}

TEST(GenericText, AnObjectArrayIsWrittenOnItsOwnAsInABody) {
    Pad_Ret ret = Baseline();
    ret.LineArr = {{1, L"a"}};
    std::string out;
    // A null selection filters nothing: both rows are written although they carry numbers. What is
    // appended is the array alone, without its name.
    EXPECT_TRUE(kLineArr.WriteText(out, ret, nullptr, ProtoEngine::Generic));
    EXPECT_EQ(out, R"([{"Num":"1","Title":"a"}])");
}

}  // namespace
