/*
 * Runs the CMF and VOC player and returns RunProgram's exit code.
 */
#include "platform/runtime/program.h"
#include "players/vocfm/sxpfm.h"

int main(int argc, char** argv) {
  return sonvexa::RunProgram(argc, argv,
                             [](sonvexa::Runtime& runtime) { sonvexa::vocfm::RunSxpfm(runtime); });
}
