#include "platform/core/World.h"
int main() { rescate::World w; w.RunFrames(1); return 0; }
