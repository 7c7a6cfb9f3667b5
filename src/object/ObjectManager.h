// The object manager: owns every game object, its blueprints and the GUID pool.
#pragma once

class ObjectManager
{
public:
    static ObjectManager* GetInstance() { return s_instance; }
    // Reads the layer order objects are drawn in; false when the file cannot be read.
    bool LoadDrawingOrder(const char* path);

private:
    static ObjectManager* s_instance;
    friend void CreateObjectManager();
    friend void DestroyObjectManager();
};

void CreateObjectManager();
void DestroyObjectManager();
