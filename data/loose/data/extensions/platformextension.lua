-- Default parameters of PlatformExtension.
PlatformExtension = {
}
