/*
 * Notes each report request in the call recorder and answers 0, doing nothing else with it.
 */
#include "hostsim/SimReport.h"

#include "hostsim/CallNote.h"

namespace hostsim {

SimReport::SimReport(CallRecorder& recorder) : m_recorder(recorder) {}

int SimReport::ReportRequest(const GUID* plugin, int protocol) {
    NoteCall(m_recorder, "IHostReport::ReportRequest", {protocol}, plugin);
    return 0;
}

}  // namespace hostsim
