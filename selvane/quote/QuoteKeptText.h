#pragma once
// The text last written from a reply or push record, kept with a copy of that record: a record equal to it
// is sent as that text instead of being written again (the text is a function of the record alone). The
// quote request shape keeps one per key for the replies of a burst of equal requests, each push sender one
// for the same push to connection after connection. Window thread.
#include <string>

#include "selvane/quote/QuoteReply.h"

template <class Codec>
class CKeptText {
public:
    using Ret = typename Codec::RetRecord;

    // The text of ret, written only when ret differs from the record written last; null when it cannot be
    // written (Protocol 0, or the codec could not).
    const std::string* TextOf(const Ret& ret) {
        if (!m_written || !(ret == m_record)) {
            m_record = ret;
            Codec codec(nullptr, &m_record);
            m_written = WriteCodecReply(m_record.Protocol, codec, m_text);
        }
        return m_written ? &m_text : nullptr;
    }

    // A text grown very large by one record is not kept.
    void ReleaseLargeRoom() {
        if (m_text.capacity() <= kKeptReplyRoom) return;
        m_written = false;
        std::string().swap(m_text);
    }

private:
    Ret m_record;  // what m_text was written from, while m_written
    bool m_written = false;
    std::string m_text;
};
