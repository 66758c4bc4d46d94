// Placeholder until the contract window lands.
extern "C" __attribute__((visibility("default"))) const char *RunApp(void *, void *, const char *, const char *, unsigned short)
{
    return "not built";
}
