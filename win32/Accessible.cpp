#include "Accessible.h"

#include <commctrl.h>
#include <map>
#include <memory>
#include <oleacc.h>
#include <utility>

namespace
{

// Together with AccessibleProc this number identifies the subclass on a window, so setting and
// removing it must use the same pair.
const UINT_PTR AccessibleSubclass = 1;

struct TTexts {
    std::wstring Name;
    std::wstring Description;
};

// Tells the control itself from a numbered element inside it: VT_I4 with 0 is the control, VT_I4
// with 3 is an element and stays with the standard object.
bool IsSelf(const VARIANT &Child)
{
    return Child.vt == VT_I4 && Child.lVal == CHILDID_SELF;
}

// An edit control that takes no typing, as the log during a run: it says so, and takes no value.
bool IsReadOnlyEdit(HWND Control)
{
    wchar_t Class[16];
    return GetClassNameW(Control, Class, 16) && lstrcmpiW(Class, WC_EDITW) == 0 &&
           (GetWindowLongPtrW(Control, GWL_STYLE) & ES_READONLY) != 0;
}

// Hands out a fresh BSTR that the caller must free, as COM asks of out strings. The length is
// passed along, so the text is not cut at an embedded null.
HRESULT Answer(const std::wstring &Text, BSTR *Out)
{
    if (!Out)
        return E_POINTER;
    *Out = SysAllocStringLen(Text.data(), static_cast<UINT>(Text.size()));
    return *Out ? S_OK : E_OUTOFMEMORY;
}

// Windows' standard object for the control, all of it but the two texts and, for a read-only
// edit control, its state and value.
class TAccessible final : public IAccessible
{
public:
    TAccessible(HWND Control, IAccessible *Standard, std::shared_ptr<const TTexts> Texts)
        : FControl(Control), FStandard(Standard), FTexts(std::move(Texts))
    {
    }
    TAccessible(const TAccessible &) = delete;
    TAccessible &operator=(const TAccessible &) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Id, void **Out) override
    {
        if (!Out)
            return E_POINTER;
        *Out = nullptr;
        // All three interfaces get the same pointer, since COM tells objects apart by their
        // IUnknown.
        if (IsEqualIID(Id, __uuidof(IUnknown)) || IsEqualIID(Id, __uuidof(IDispatch)) ||
            IsEqualIID(Id, __uuidof(IAccessible))) {
            *Out = static_cast<IAccessible *>(this);
            AddRef();
            return S_OK;
        }
        // The window behind it and its children, as the standard object tells them; nothing
        // else, least of all the standard object's own marshalling.
        if (IsEqualIID(Id, __uuidof(IOleWindow)) || IsEqualIID(Id, __uuidof(IEnumVARIANT)))
            return FStandard->QueryInterface(Id, Out);
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++FReferences); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const LONG Left = --FReferences;
        if (Left == 0)
            delete this;
        return static_cast<ULONG>(Left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *Count) override
    {
        return FStandard->GetTypeInfoCount(Count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT Index, LCID Locale, ITypeInfo **Info) override
    {
        return FStandard->GetTypeInfo(Index, Locale, Info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID Id, LPOLESTR *Names, UINT Count, LCID Locale,
                                            DISPID *Ids) override
    {
        return FStandard->GetIDsOfNames(Id, Names, Count, Locale, Ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID Member, REFIID Id, LCID Locale, WORD Flags,
                                     DISPPARAMS *Params, VARIANT *Result, EXCEPINFO *Exception,
                                     UINT *ArgError) override
    {
        return FStandard->Invoke(Member, Id, Locale, Flags, Params, Result, Exception, ArgError);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR *Name) override
    {
        if (IsSelf(Child) && !FTexts->Name.empty())
            return Answer(FTexts->Name, Name);
        return FStandard->get_accName(Child, Name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR *Description) override
    {
        if (IsSelf(Child) && !FTexts->Description.empty())
            return Answer(FTexts->Description, Description);
        return FStandard->get_accDescription(Child, Description);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **Parent) override
    {
        return FStandard->get_accParent(Parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG *Count) override
    {
        return FStandard->get_accChildCount(Count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch **Out) override
    {
        return FStandard->get_accChild(Child, Out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR *Value) override
    {
        return FStandard->get_accValue(Child, Value);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT *Role) override
    {
        return FStandard->get_accRole(Child, Role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT *State) override
    {
        const HRESULT Result = FStandard->get_accState(Child, State);
        if (SUCCEEDED(Result) && State && State->vt == VT_I4 && IsSelf(Child) &&
            IsReadOnlyEdit(FControl))
            State->lVal |= STATE_SYSTEM_READONLY;
        return Result;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Child, BSTR *Help) override
    {
        return FStandard->get_accHelp(Child, Help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *File, VARIANT Child, LONG *Topic) override
    {
        return FStandard->get_accHelpTopic(File, Child, Topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Child, BSTR *Shortcut) override
    {
        return FStandard->get_accKeyboardShortcut(Child, Shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *Child) override
    {
        return FStandard->get_accFocus(Child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *Children) override
    {
        return FStandard->get_accSelection(Children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR *Action) override
    {
        return FStandard->get_accDefaultAction(Child, Action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG Flags, VARIANT Child) override
    {
        return FStandard->accSelect(Flags, Child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG *Left, LONG *Top, LONG *Width, LONG *Height,
                                          VARIANT Child) override
    {
        return FStandard->accLocation(Left, Top, Width, Height, Child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG Direction, VARIANT Start, VARIANT *End) override
    {
        return FStandard->accNavigate(Direction, Start, End);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG X, LONG Y, VARIANT *Child) override
    {
        return FStandard->accHitTest(X, Y, Child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override
    {
        return FStandard->accDoDefaultAction(Child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT Child, BSTR Name) override
    {
        return FStandard->put_accName(Child, Name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT Child, BSTR Value) override
    {
        if (IsSelf(Child) && IsReadOnlyEdit(FControl))
            return E_ACCESSDENIED;
        return FStandard->put_accValue(Child, Value);
    }

private:
    // Private, so the object can only live on the heap and end through Release.
    ~TAccessible() { FStandard->Release(); }

    HWND FControl;
    IAccessible *FStandard;
    // Shared with the control, whose name may change while a screen reader holds the object.
    std::shared_ptr<const TTexts> FTexts;
    // One thread, the window's, calls it: the object lives in the window's apartment.
    LONG FReferences = 1;
};

// The texts of every control given some, on the window's one thread.
std::map<HWND, std::shared_ptr<TTexts>> &Given()
{
    static std::map<HWND, std::shared_ptr<TTexts>> Texts;
    return Texts;
}

// The answer to WM_GETOBJECT for the client area; 0 leaves the question to Windows.
LRESULT ClientObject(HWND Control, WPARAM W, const std::shared_ptr<TTexts> &Texts)
{
    // COM only when a screen reader asks, on the window's thread, for the rest of the process.
    static const bool Com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!Com)
        return 0;
    IAccessible *Standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(Control, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void **>(&Standard))) ||
        !Standard)
        return 0;
    auto *Object = new TAccessible(Control, Standard, Texts);
    const LRESULT Result = LresultFromObject(__uuidof(IAccessible), W, Object);
    Object->Release();
    return Result > 0 ? Result : 0;
}

LRESULT CALLBACK AccessibleProc(HWND Window, UINT Message, WPARAM W, LPARAM L, UINT_PTR Id,
                                DWORD_PTR Data)
{
    (void)Data;
    switch (Message) {
    case WM_GETOBJECT:
        // The object id comes as a 32-bit number, whatever the width of L.
        if (static_cast<LONG>(static_cast<DWORD>(L)) == OBJID_CLIENT)
            if (const auto Texts = Given().find(Window); Texts != Given().end())
                if (const LRESULT Result = ClientObject(Window, W, Texts->second))
                    return Result;
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(Window, AccessibleProc, Id);
        Given().erase(Window);
        break;
    default:
        break;
    }
    return DefSubclassProc(Window, Message, W, L);
}

} // namespace

void SetAccessibleTexts(HWND Control, std::wstring Name, std::wstring Description)
{
    if (!Control || Given().count(Control))
        return;
    if (SetWindowSubclass(Control, AccessibleProc, AccessibleSubclass, 0))
        Given()[Control] =
            std::make_shared<TTexts>(TTexts{std::move(Name), std::move(Description)});
}

void SetAccessibleName(HWND Control, std::wstring Name)
{
    if (const auto Texts = Given().find(Control); Texts != Given().end())
        Texts->second->Name = std::move(Name);
}

std::wstring CaptionName(std::wstring Caption)
{
    // Blanks and colons go in any order from the end only: "Log : " becomes "Log", while "A: b"
    // stays whole. A caption of nothing else becomes empty, which SetAccessibleTexts takes as no
    // name.
    while (!Caption.empty() && (Caption.back() == L' ' || Caption.back() == L':'))
        Caption.pop_back();
    return Caption;
}
