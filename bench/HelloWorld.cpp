// The launch-cost baseline: a C++ program that starts, prints one line and ends, built with the
// same compiler and flags as app-shell.

#include <cstdio>

int main()
{
    std::puts("hello, world");
    return 0;
}
