// Placeholder entry until the viewer lands.
int main() { return 0; }
