-- Default parameters of CanBeAttachedExtension; a blueprint's own entry overrides them key by
-- key. "attacheable_type" names the holders it fits; "force_facing" turns it to the facing of
-- its place on the holder.
CanBeAttachedExtension = {
    must_be_attached = false,
    force_facing = false,
}
