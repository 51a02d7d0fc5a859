// JMPlayer modules are known by their mark and refused: the engine does not play them. The recogniser
// runs first, so that no other loader takes such a file for its own.
#include "engine/loaders/loaders.h"

namespace sonvexa {

void DetectJmPlayer(ModuleObject& module, Stream& /*stream*/, ByteView header) {
  module.FormatCode = ModuleFormat::JmPlayer;
  module.ErrorCode = header.Holds(0, "JMPLAY") ? LoadError::NotSupported : LoadError::None;
}

}  // namespace sonvexa
