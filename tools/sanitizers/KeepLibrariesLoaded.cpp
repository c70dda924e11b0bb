// Linked into every program of the asan preset. SDL unloads the GL and X11 libraries it opened
// before the process ends; their globals go with them, and LeakSanitizer then reports what those
// globals still held as leaks from an unknown module. Keeping every library loaded to the end
// leaves those blocks reachable, as they really are, without suppressing anything.
extern "C" int dlclose(void*) { return 0; }
