// Stand-in for the booking script that does nothing at all, so that timing a hand-off
// measures only what the bridge adds to starting a program and waiting for its end.
int main()
{
    return 0;
}
