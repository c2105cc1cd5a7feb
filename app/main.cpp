// The program entry: the viewer on the emulated PC.

#include "app/viewer.h"

int main(int argc, char** argv) { app::RunViewer(argc, argv); }
