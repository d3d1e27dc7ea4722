// Entry point of the service.
int main(int, char**) { return 0; }
