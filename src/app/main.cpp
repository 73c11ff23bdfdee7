// The executable is the application library plus this entry point; a build
// with the window side installs it first.
#include "app/Velmora.h"
#ifdef VELMORA_WITH_GUI
#include "ui/GuiStart.h"
#endif

int main(int argc, char** argv) {
#ifdef VELMORA_WITH_GUI
  velmora::InstallGui(argc, argv);
#endif
  return velmora::RunVelmora(argc, argv);
}
