#pragma once
// Shorthand for the services: builds and records one call.
#include <initializer_list>
#include <string>

#include "hostsim/recording/CallRecorder.h"

namespace hostsim {

inline void NoteCall(CallRecorder& recorder, const char* operation, std::initializer_list<long long> numbers,
                     const GUID* guid = nullptr, const wchar_t* text = nullptr) {
    // The program keeps no record unless it counts calls: building one would cost every host call its
    // allocations for nothing.
    if (!recorder.KeepsAnything()) {
        return;
    }
    if (!recorder.Recording()) {
        recorder.CountCall(operation);
        return;
    }
    RecordedCall call;
    call.operation = operation;
    call.numbers.assign(numbers.begin(), numbers.end());
    if (guid != nullptr) {
        call.hasGuid = true;
        call.guid = *guid;
    }
    if (text != nullptr) {
        call.text = text;
    }
    recorder.Record(std::move(call));
}

}  // namespace hostsim
