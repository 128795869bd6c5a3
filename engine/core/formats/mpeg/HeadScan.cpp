#include "HeadScan.h"
#include "TailScan.h"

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

void noteTailStop(const HeadScanResult& scan, uint64_t fileSize, MediaInfo& info) {
  std::string back = std::to_string((fileSize - scan.end) / 1024) + " KiB from the end";
  if (scan.stop == ScanStop::NoStructure)
    noteLeftOut(info, "the last time stamps further back than " + back + ", past " +
                          std::to_string(kNoStructureBytes / 1024) + " KiB that hold no packet");
  else if (scan.stop == ScanStop::Cap)
    noteLeftOut(info, "the last time stamps further back than " + back + " (read cap)");
}

}  // namespace qrn
