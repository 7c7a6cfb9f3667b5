// Rotation matrices of Fixed angles.
#include "math/FixedMatrix3.h"

#include "math/FixedMath.h"

// Transform takes (1, 0, 0) to row 0, so a positive angle turns +x towards -y.
FixedMatrix3 FixedMatrix3::CreateRotation(Fixed angle)
{
    const Fixed c = fixed_math::cos(angle);
    const Fixed s = fixed_math::sin(angle);
    return FixedMatrix3(FixedVector3(c, -s, 0), FixedVector3(s, c, 0), FixedVector3(0, 0, 1));
}
