#pragma once

class BrenvoManager;

// The Coinbox page: the flashing tool, serial ports, firmware and the flash operations.
class CoinboxPage {
public:
    explicit CoinboxPage(BrenvoManager& m) : m(m) {}

    void create_coinbox_tab();

private:
    BrenvoManager& m;
};
