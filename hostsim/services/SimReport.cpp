/*
 * Answers each request report with 0, after noting its protocol number and plug-in GUID in the
 * recorder.
 */
#include "hostsim/services/SimReport.h"

#include "hostsim/recording/CallNote.h"

namespace hostsim {

SimReport::SimReport(CallRecorder& recorder) : m_recorder(recorder) {}

int SimReport::ReportRequest(const GUID* plugin, int protocol) {
    NoteCall(m_recorder, "IHostReport::ReportRequest", {protocol}, plugin);
    return 0;
}

}  // namespace hostsim
