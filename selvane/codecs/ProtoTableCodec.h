#pragma once
// What the flat and the generic codecs share: the records they read and write, the layout of their two
// constant tables (request body, reply body), and the reply written straight as text by the one object
// writer, byte for byte as the JSON library writes the value tree MakeRetJson makes. Layout gives the
// engine (kEngine) and the body rule (CarriesRetBody, ErrorsCarryBody). A codec lives on the caller's stack.
#include <exception>
#include <string>

#include "selvane/codecs/ProtoField.h"
#include "selvane/codecs/ProtoFieldInfo.h"
#include "selvane/codecs/ProtoObjectText.h"
#include "selvane/codecs/ProtoParseBase.h"

template <class Req, class Ret, class Layout>
class CProtoTableCodec : public CProtoParseBase {
public:
    // The records the codec reads and writes (the service protocol tables name them through the codec).
    using ReqRecord = Req;
    using RetRecord = Ret;

    // The text is appended to the caller's emptied string, so that its capacity is reused.
    bool MakeRetText(std::string& text) final {
        text.clear();
        if (m_pRet == nullptr) return false;
        try {
            const Ret& ret = Reply();
            const char* bodyKey = m_layout->CarriesRetBody(ret) ? kRetBodyKey : nullptr;
            const bool written = MakeRetTextAround(text, ret, bodyKey, [&](std::string& out) {
                return WriteObjectText(out, ret, m_layout->reply, m_layout->replyOrder, FieldSelection(),
                                       Layout::kEngine, ProtoObjectRole::Body);
            });
            if (written) {
                text += kTerminator;
                return true;
            }
        } catch (const std::exception&) {
        }
        text.clear();
        return false;
    }

    // The codec's tables described (for the protocol reference).
    ProtoMessageInfo Describe() const {
        return {.engine = Layout::kEngine,
                .errorsCarryBody = m_layout->ErrorsCarryBody(),
                .request = DescribeProtoTable(m_layout->request),
                .reply = DescribeProtoTable(m_layout->reply)};
    }

protected:
    CProtoTableCodec(const Layout& layout, Req* req, Ret* ret) : m_layout(&layout) {
        m_pReq = req;
        m_pRet = ret;
    }

    // Wanted-field numbers for tables whose rows carry selection numbers; null keeps every row.
    virtual ProtoFieldSet FieldSelection() const { return nullptr; }

    Req& Request() const { return static_cast<Req&>(*m_pReq); }
    Ret& Reply() const { return static_cast<Ret&>(*m_pRet); }

    const Layout* m_layout;

private:
    static constexpr char kRetBodyKey[] = "RetData";
    static constexpr char kTerminator[] = "\r\n\r\n";
};
