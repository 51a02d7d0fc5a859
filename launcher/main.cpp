/*
 * Gives RunProgram a callback that builds a launcher and runs it.
 */
#include "launcher/launcher.h"
#include "platform/runtime/program.h"

int main(int argc, char** argv) {
  return sonvexa::RunProgram(argc, argv,
                             [](sonvexa::Runtime& runtime) { sonvexa::Launcher(runtime).Main(); });
}
