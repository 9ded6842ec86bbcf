#pragma once

// Answers of IHostQuoteRequest::RequestRTData and RequestKLData; result 0 means the data can be read now.
class IQuoteKLCallback {
public:
    virtual void OnRTDataResult(int cookie, int result) = 0;
    virtual void OnKLDataResult(int cookie, int result) = 0;

protected:
    ~IQuoteKLCallback() = default;
};
