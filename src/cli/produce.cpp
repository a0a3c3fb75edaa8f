#include "produce.h"

#include "messages.h"

namespace tvk58::cli {

ProduceOptionSet::ProduceOptionSet()
    : profile("profile", Tr(msg::kOptProfile), "FILE"), log("log", Tr(msg::kOptLog), "FILE"),
      reference("reference-temperature", Tr(msg::kOptReference), "T"),
      samples("samples", Tr(msg::kOptSamples), "N", "10"),
      stationAfter("station-after", Tr(msg::kOptStationAfter), "N"), again("again", Tr(msg::kOptAgain)),
      simulate("simulate-units", Tr(msg::kOptSimulate), "K"), poll("poll", Tr(msg::kOptPoll), "MS", "300") {}

void ProduceOptionSet::AddTo(QCommandLineParser& parser) const {
    parser.addOptions({profile, log, reference, samples, stationAfter, again, simulate, poll});
}

Result ProduceOptionSet::Read(const QCommandLineParser&, ProduceOptions&) const { return {}; }

Result RunProduce(Session&, const ProduceOptions&, Output&) { return {}; }

} // namespace tvk58::cli
