// The player: "quendaro-game [options] [game]".
int main() { return 0; }
