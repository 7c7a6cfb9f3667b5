// Where a running level reads the live keyboard for the hot keys of its clickables: the input
// manager's keys in the game (InputKeys), a stand-in or a recorder in a test.
#pragma once

#include <cstdint>

class InputManager;

class KeySource
{
public:
    virtual ~KeySource() = default;
    // Whether the key of the InputKey table is held now.
    virtual bool IsKeyDown(int key) const = 0;
    // How many times the key has gone down so far: a reader that compares counts sees a tap
    // that went down and up again between two of its looks.
    virtual uint32_t GetKeyPressCount(int key) const = 0;
};

// The input manager's keyboard; the manager outlives it.
class InputKeys final : public KeySource
{
public:
    explicit InputKeys(const InputManager& input) : m_input(input) {}
    bool IsKeyDown(int key) const override;
    uint32_t GetKeyPressCount(int key) const override;

private:
    const InputManager& m_input;
};
