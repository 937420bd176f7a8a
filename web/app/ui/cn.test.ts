import { buttonClassName } from './button';
import { mergeClassNames } from './cn';

describe('mergeClassNames', () => {
  it.each([
    [['px-2', 'px-4'], 'px-4'],
    [['text-sm', false, null, undefined, { hidden: false, block: true }], 'text-sm block'],
    [['bg-primary', 'bg-destructive/90'], 'bg-destructive/90'],
    [['h-9 w-9', 'h-12'], 'w-9 h-12'],
  ])('%j gives %j', (inputs, merged) => {
    expect(mergeClassNames(...inputs)).toBe(merged);
  });

  it("lets a caller's class override a wrapper's default", () => {
    const cls = buttonClassName('default', 'default', 'h-12 bg-secondary').split(' ');
    expect(cls).toContain('h-12');
    expect(cls).not.toContain('h-9');
    expect(cls).not.toContain('bg-primary');
  });
});
