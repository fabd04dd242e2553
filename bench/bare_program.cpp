// The peer of the start-up benchmark: a bare C++ program that writes one byte
// to its terminal and waits for the end of its input, as little as a program
// on a terminal can be.
#include <iostream>

int main() {
    std::cout << '.' << std::flush;
    char c;
    while (std::cin.get(c)) {
    }
}
