export * from './textEditing';
