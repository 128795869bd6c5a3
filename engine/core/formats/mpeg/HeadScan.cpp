#include "HeadScan.h"

#include <string>

namespace qrn {

void noteScanStop(const HeadScanResult& scan, MediaInfo& info) {
  if (scan.stop == ScanStop::StillClock)
    noteLeftOut(info, "the stream after " + std::to_string(scan.end / 1024) + " KiB, past " +
                          std::to_string(kStillClockBytes / 1024) + " KiB in which its clock stood still");
  else if (scan.stop == ScanStop::NoStructure)
    noteLeftOut(info, "the stream after " + std::to_string(scan.end / 1024) + " KiB, past " +
                          std::to_string(kNoStructureBytes / 1024) + " KiB that hold no packet");
  else if (scan.stop == ScanStop::Cap)
    noteLeftOut(info, "the stream after " + std::to_string(scan.end / 1024) + " KiB (read cap)");
}

}  // namespace qrn
