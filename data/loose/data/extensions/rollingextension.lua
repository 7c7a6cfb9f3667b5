-- Default parameters of RollingExtension.
RollingExtension = {
}
