// The launch-cost baseline: the cheapest C++ program that starts, prints one line and ends, built
// as `g++ -O2` builds it.

#include <cstdio>

int main()
{
    std::puts("hello, world");
    return 0;
}
