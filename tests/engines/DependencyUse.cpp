// Makes the engine variant that links it import qrndep.dll: the call runs
// while the engine is loaded, so the import cannot be dropped.
extern "C" __declspec(dllimport) int __stdcall QrnDependencyProbe();

namespace {

const int kProbed = QrnDependencyProbe();

}  // namespace
