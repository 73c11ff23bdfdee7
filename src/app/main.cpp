// The executable is the application library plus this entry point.
#include "app/Velmora.h"

int main(int argc, char** argv) { return velmora::RunVelmora(argc, argv); }
