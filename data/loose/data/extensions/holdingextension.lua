-- Default parameters of HoldingExtension: it has none; what it holds is never saved.
HoldingExtension = {
}
